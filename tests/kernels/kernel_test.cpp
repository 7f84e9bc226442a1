// Every bulk kernel of the registry gives what the single-block path gives,
// for any block count (whole passes, short last passes, nothing), in place
// or not and split over calls, and what libgcrypt gives under each
// standard S-box set; the hash step's kernels agree with the portable step
// block by block; the registry's choices run here and are constant-time.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/packed_rounds.hpp"
#include "core/table_rounds.hpp"
#include "kernels/kernels.hpp"
#include "kernels/registry.hpp"
#include "test_util.hpp"
// The public C++ interface beside the internal one: no name may collide.
#include "velmoran.hpp"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran::internal::Key;
using velmoran_test::Bytes;

using velmoran::internal::BulkKernel;
using velmoran::internal::Sbox;

// Every bulk kernel of the registry that runs here, the one that is not
// constant-time included.
std::vector<const BulkKernel *> kernels() {
    std::vector<const BulkKernel *> k;
    for (const BulkKernel &b : velmoran::internal::bulk_kernels())
        if (b.runs_here())
            k.push_back(&b);
    return k;
}

Key key_of(const Buf &bytes) {
    return velmoran::internal::load_key(bytes.data());
}

const velmoran::internal::Sbox &builtin = velmoran::internal::builtin_sbox();

// Block by block through the single-block path: the legacy one for the
// built-in set, the table-free one for another.
Buf reference(const Buf &in, const Key &key, bool decrypt,
              const velmoran::internal::Sbox &s = builtin) {
    Buf out(in.size());
    for (std::size_t i = 0; i < in.size(); i += 8) {
        if (&s != &builtin)
            velmoran::internal::crypt_block(s, in.data() + i, out.data() + i,
                                            key, decrypt);
        else if (decrypt)
            velmoran::internal::decrypt_block(in.data() + i, out.data() + i,
                                              key);
        else
            velmoran::internal::encrypt_block(in.data() + i, out.data() + i,
                                              key);
    }
    return out;
}

// Counts around the AVX2 pass of 32 blocks, the table lanes, the
// bit-sliced group of 64 and the last group's change from the serial
// kernel to a padded pass (at 12 blocks for the built-in set's circuits, 17
// for any set's), and the AVX-512 kernel's groups of 16, pass of 128 and
// last pass of up to 144 (a full pass and one group more).
const std::size_t kCounts[] = {
    0,  1,  3,  4,  5,   7,   8,   11,  12,  15,  16,  17,  31,  32,  33, 48,
    49, 63, 64, 65, 100, 127, 128, 129, 132, 144, 145, 255, 257, 272, 273};

TEST(Kernels, BlocksMatchSingleBlockPathAtEveryCountAndSet) {
    Bytes rnd(400);
    for (const Sbox &s : velmoran::internal::kSboxSets)
        for (const BulkKernel *k : kernels())
            for (std::size_t n : kCounts)
                for (bool decrypt : {false, true}) {
                    if (!k->takes(s))
                        continue;
                    const Key key = key_of(rnd(32));
                    const Buf in = rnd(8 * n);
                    const Buf want = reference(in, key, decrypt, s);
                    // Guard bytes after the output catch writes past n blocks.
                    Buf out(8 * n + 16, 0xa5);
                    (decrypt ? k->fn.decrypt
                             : k->fn.encrypt)(s, in.data(), out.data(), n, key);
                    EXPECT_EQ(Buf(out.begin(), out.begin() + 8 * n), want)
                        << k->name << " n=" << n
                        << (decrypt ? " decrypt" : " encrypt");
                    EXPECT_EQ(Buf(out.begin() + 8 * n, out.end()),
                              Buf(16, 0xa5))
                        << k->name << " wrote past the end, n=" << n;
                    Buf inplace = in;
                    (decrypt ? k->fn.decrypt : k->fn.encrypt)(
                        s, inplace.data(), inplace.data(), n, key);
                    EXPECT_EQ(inplace, want) << k->name << " in place, n=" << n;
                }
}

TEST(Kernels, BlocksMatchAtRandomCountsAndUnalignedBuffers) {
    Bytes rnd(401);
    for (const BulkKernel *k : kernels())
        for (int trial = 0; trial < 40; ++trial) {
            const std::size_t n = rnd.below(300), shift = rnd.below(8);
            const Key key = key_of(rnd(32));
            Buf in = rnd(8 * n + shift);
            const Buf body(in.begin() + shift, in.end());
            Buf out(8 * n + 3);
            k->fn.encrypt(builtin, in.data() + shift, out.data() + 3, n, key);
            EXPECT_EQ(Buf(out.begin() + 3, out.end()),
                      reference(body, key, false))
                << k->name << " n=" << n;
            k->fn.decrypt(builtin, in.data() + shift, out.data() + 3, n, key);
            EXPECT_EQ(Buf(out.begin() + 3, out.end()),
                      reference(body, key, true))
                << k->name << " n=" << n;
        }
}

// A run cut into consecutive calls at random points gives what one call
// gives: each call's short last pass covers exactly its own blocks.
TEST(Kernels, BlocksSplitOverCallsMatchOneCall) {
    Bytes rnd(405);
    for (const BulkKernel *k : kernels())
        for (int trial = 0; trial < 30; ++trial) {
            const std::size_t n = 1 + rnd.below(400);
            const Key key = key_of(rnd(32));
            const Buf in = rnd(8 * n);
            for (bool decrypt : {false, true}) {
                const velmoran::internal::BlocksFn fn =
                    decrypt ? k->fn.decrypt : k->fn.encrypt;
                Buf whole(8 * n), pieces(8 * n);
                fn(builtin, in.data(), whole.data(), n, key);
                Buf inplace = in;
                for (std::size_t at = 0; at < n;) {
                    const std::size_t len =
                        std::min<std::size_t>(n - at, 1 + rnd.below(140));
                    fn(builtin, in.data() + 8 * at, pieces.data() + 8 * at, len,
                       key);
                    fn(builtin, inplace.data() + 8 * at,
                       inplace.data() + 8 * at, len, key);
                    at += len;
                }
                EXPECT_EQ(pieces, whole) << k->name << " n=" << n;
                EXPECT_EQ(inplace, whole) << k->name << " in place, n=" << n;
            }
        }
}

// Keys with bytes near 0xff make every carry of the key addition happen.
TEST(Kernels, KeyAdditionCarriesThroughEveryByte) {
    Bytes rnd(402);
    const uint32_t words[] = {0xffffffffu, 0x00ffffffu, 0xff00ffffu,
                              0x0000ff01u, 0x01000000u, 0x7f7f7f7fu,
                              0x80808080u, 0x00000001u};
    Buf key_bytes(32);
    for (int i = 0; i < 8; ++i)
        velmoran::internal::store32(key_bytes.data() + 4 * i, words[i]);
    const Key key = key_of(key_bytes);
    // Data words all-ones and all-zeros, with random ones between.
    Buf in = rnd(8 * 64);
    for (std::size_t i = 0; i < 8 * 16; ++i)
        in[i] = i < 64 ? 0xff : 0x00;
    for (const BulkKernel *k : kernels())
        for (bool decrypt : {false, true}) {
            Buf out(in.size());
            (decrypt ? k->fn.decrypt : k->fn.encrypt)(builtin, in.data(),
                                                      out.data(), 64, key);
            EXPECT_EQ(out, reference(in, key, decrypt)) << k->name;
        }
}

// The portable step's four encryptions, each under its own key.
TEST(Kernels, FourKeysMatchFourSingleEncryptions) {
    Bytes rnd(403);
    for (int trial = 0; trial < 50; ++trial) {
        Key keys[4];
        uint32_t a[4], b[4], want_a[4], want_b[4];
        for (int j = 0; j < 4; ++j) {
            keys[j] = key_of(rnd(32));
            const Buf block = rnd(8);
            a[j] = want_a[j] = velmoran::internal::load32(block.data());
            b[j] = want_b[j] = velmoran::internal::load32(block.data() + 4);
            velmoran::internal::encrypt_words(want_a[j], want_b[j], keys[j]);
        }
        velmoran::internal::portable::encrypt_four(
            velmoran::internal::builtin_sbox(), a, b, keys);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(a[j], want_a[j]) << "lane " << j;
            EXPECT_EQ(b[j], want_b[j]) << "lane " << j;
        }
    }
}

// Runs of blocks from unaligned buffers, chained through one value, equal
// the portable step taken one block at a time (itself held to the known
// digests), under every S-box set; chains and messages of all ones and all
// zeros drive every carry of the key additions.
TEST(Kernels, HashBlocksMatchThePortableStepBlockByBlock) {
    Bytes rnd(404);
    for (const velmoran::internal::HashKernel &k :
         velmoran::internal::hash_kernels()) {
        if (!k.runs_here() || k.fn == velmoran::internal::portable::hash_blocks)
            continue;
        for (int trial = 0; trial < 40; ++trial) {
            const velmoran::internal::Sbox &set = velmoran::internal::kSboxSets
                [trial % velmoran::internal::kSboxSetCount];
            const std::size_t n = trial < 4 ? trial : rnd.below(12);
            const std::size_t shift = rnd.below(32);
            Buf data = rnd(32 * n + shift);
            if (trial % 8 == 5)
                std::fill(data.begin(), data.end(), 0xff);
            uint32_t h[8], want[8];
            const Buf chain = trial % 8 == 6   ? Buf(32, 0xff)
                              : trial % 8 == 7 ? Buf(32, 0)
                                               : rnd(32);
            for (int i = 0; i < 8; ++i)
                h[i] = want[i] =
                    velmoran::internal::load32(chain.data() + 4 * i);
            for (std::size_t b = 0; b < n; ++b)
                velmoran::internal::portable::hash_blocks(
                    set, want, data.data() + shift + 32 * b, 1);
            k.fn(set, h, data.data() + shift, n);
            EXPECT_TRUE(std::equal(h, h + 8, want))
                << k.name << " n=" << n << " set "
                << trial % velmoran::internal::kSboxSetCount;
        }
    }
}

// libgcrypt's GOST 28147-89 under the set with this OID, ECB.
Buf gcrypt_ecb(const char *oid, const Buf &key, const Buf &in, bool decrypt) {
    gcry_cipher_hd_t h;
    EXPECT_EQ(
        gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0),
        0u);
    EXPECT_EQ(gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0),
              0u)
        << oid;
    EXPECT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
    Buf out(in.size());
    EXPECT_EQ(decrypt ? gcry_cipher_decrypt(h, out.data(), out.size(),
                                            in.data(), in.size())
                      : gcry_cipher_encrypt(h, out.data(), out.size(),
                                            in.data(), in.size()),
              0u);
    gcry_cipher_close(h);
    return out;
}

// Each kernel derives its tables (or circuits) from the set it is given.
TEST(Kernels, EveryKernelMatchesGcryptUnderEveryStandardSet) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    Bytes rnd(406);
    for (const BulkKernel *k : kernels())
        for (int set = 0; set < velmoran::internal::kSboxSetCount; ++set) {
            const Sbox &s = velmoran::internal::kSboxSets[set];
            if (!k->takes(s))
                continue;
            for (std::size_t n : {std::size_t{1}, std::size_t{17},
                                  std::size_t{128}, std::size_t{200}}) {
                const Buf raw_key = rnd(32), in = rnd(8 * n);
                const Key key = key_of(raw_key);
                const char *oid = velmoran::internal::kSboxSetRows[set].oid;
                Buf out(8 * n);
                k->fn.encrypt(s, in.data(), out.data(), n, key);
                EXPECT_EQ(out, gcrypt_ecb(oid, raw_key, in, false))
                    << k->name << " " << oid << " n=" << n;
                k->fn.decrypt(s, in.data(), out.data(), n, key);
                EXPECT_EQ(out, gcrypt_ecb(oid, raw_key, in, true))
                    << k->name << " " << oid << " n=" << n;
            }
        }
}

// Restores the CPU's own features when a test that limits them ends.
struct CpuLimit {
    explicit CpuLimit(unsigned mask) {
        velmoran::internal::limit_cpu_features(mask);
    }
    ~CpuLimit() { velmoran::internal::limit_cpu_features(~0u); }
};

// On a CPU with just the features each kernel needs, every choice of a
// constant-time path runs there, takes the set and is constant-time, and
// the public-data choice runs there: whatever the CPU, no call of a
// constant-time path reaches a table kernel.
TEST(Registry, ChoicesOnEveryCpuRunThereAndAreConstantTime) {
    std::vector<unsigned> masks = {0};
    for (const BulkKernel &k : velmoran::internal::bulk_kernels())
        masks.push_back(k.needs);
    for (const auto &k : velmoran::internal::public_hash_kernels())
        masks.push_back(k.needs);
    for (unsigned mask : masks) {
        const CpuLimit limit(mask);
        const unsigned have = velmoran::internal::cpu_features();
        EXPECT_EQ(have & ~mask, 0u);
        for (const Sbox &s : velmoran::internal::kSboxSets) {
            const auto check = [&](const auto &k, bool constant_time) {
                EXPECT_EQ(k.needs & ~have, 0u) << k.name;
                EXPECT_TRUE(k.takes(s)) << k.name;
                EXPECT_TRUE(k.constant_time || !constant_time) << k.name;
            };
            check(velmoran::internal::bulk_kernel(s), true);
            check(velmoran::internal::hash_kernel(s), true);
            check(velmoran::internal::multi_hash_kernel(s), true);
            check(velmoran::internal::public_hash_kernel(s), false);
        }
    }
}

// The choice here is the kernel that needs the most of what this CPU has:
// the AVX-512 one where it has AVX-512, else the AVX2 one, else portable.
TEST(Registry, ChoiceIsTheWidestKernelThisCpuRuns) {
    const unsigned have = velmoran::internal::cpu_features();
    const unsigned widest = (have & velmoran::internal::kCpuAvx512) != 0
                                ? velmoran::internal::kCpuAvx512
                            : (have & velmoran::internal::kCpuAvx2) != 0
                                ? velmoran::internal::kCpuAvx2
                                : 0u;
#if !VELMORAN_SIMD
    ASSERT_EQ(velmoran::internal::bulk_kernel(builtin).needs, 0u);
    GTEST_SKIP() << "built with VELMORAN_SIMD=OFF: the portable kernels only";
#endif
    for (const Sbox &s : velmoran::internal::kSboxSets) {
        EXPECT_EQ(velmoran::internal::bulk_kernel(s).needs, widest);
        EXPECT_EQ(velmoran::internal::hash_kernel(s).needs, widest);
        EXPECT_EQ(velmoran::internal::multi_hash_kernel(s).needs, widest);
    }
}

// The portable bulk choice takes the circuits built for the built-in set
// there, and the ones that read any set's indices elsewhere.
TEST(Registry, PortableChoiceFollowsTheSet) {
    const CpuLimit limit(0);
    const BulkKernel &builtin_choice = velmoran::internal::bulk_kernel(builtin);
    EXPECT_TRUE(builtin_choice.builtin_set_only) << builtin_choice.name;
    const BulkKernel &other =
        velmoran::internal::bulk_kernel(velmoran::internal::kSboxSets[1]);
    EXPECT_FALSE(other.builtin_set_only) << other.name;
    EXPECT_TRUE(other.constant_time) << other.name;
}

} // namespace
