// Every bulk kernel gives what the single-block path gives, for any block
// count (whole AVX2 and AVX-512 passes, short last passes, nothing), in
// place or not and split over calls; the AVX-512 kernel gives what
// libgcrypt gives under each standard S-box set; the hash step's kernels
// agree with the portable step block by block.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/packed_rounds.hpp"
#include "kernels/kernels.hpp"
#include "test_util.hpp"
// The public C++ interface beside the internal one: no name may collide.
#include "velmoran.hpp"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran::internal::Key;
using velmoran_test::Bytes;

using BlocksFn = void (*)(const velmoran::internal::Sbox &,
                          const unsigned char *, unsigned char *, std::size_t,
                          const Key &);

using HashFn = void (*)(const velmoran::internal::Sbox &, uint32_t *,
                        const unsigned char *, std::size_t);

struct Kernel {
    const char *name;
    BlocksFn encrypt, decrypt;
    HashFn hash;
};

std::vector<Kernel> kernels() {
    std::vector<Kernel> k = {
        {"portable", velmoran::internal::portable::encrypt_blocks,
         velmoran::internal::portable::decrypt_blocks,
         velmoran::internal::portable::hash_blocks},
        {"dispatch", velmoran::internal::encrypt_blocks,
         velmoran::internal::decrypt_blocks, velmoran::internal::hash_blocks},
    };
#if VELMORAN_SIMD
    if (velmoran::internal::avx2::supported())
        k.push_back({"avx2", velmoran::internal::avx2::encrypt_blocks,
                     velmoran::internal::avx2::decrypt_blocks,
                     velmoran::internal::avx2::hash_blocks});
    if (velmoran::internal::avx512::supported())
        k.push_back({"avx512", velmoran::internal::avx512::encrypt_blocks,
                     velmoran::internal::avx512::decrypt_blocks,
                     velmoran::internal::avx512::hash_blocks});
#endif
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

// Counts around the AVX2 pass of 32 blocks, the portable lanes and its
// bit-sliced group of 64, and the AVX-512 kernel's groups of 16 and pass of
// 128.
const std::size_t kCounts[] = {0,  1,  3,   4,   5,   7,   8,   15,
                               16, 17, 31,  32,  33,  48,  49,  63,
                               64, 65, 100, 127, 128, 129, 255, 257};

TEST(Kernels, BlocksMatchSingleBlockPathAtEveryCountAndSet) {
    Bytes rnd(400);
    for (const velmoran::internal::Sbox &s : velmoran::internal::kSboxSets)
        for (const Kernel &k : kernels())
            for (std::size_t n : kCounts)
                for (bool decrypt : {false, true}) {
                    const Key key = key_of(rnd(32));
                    const Buf in = rnd(8 * n);
                    const Buf want = reference(in, key, decrypt, s);
                    // Guard bytes after the output catch writes past n blocks.
                    Buf out(8 * n + 16, 0xa5);
                    (decrypt ? k.decrypt : k.encrypt)(s, in.data(), out.data(),
                                                      n, key);
                    EXPECT_EQ(Buf(out.begin(), out.begin() + 8 * n), want)
                        << k.name << " n=" << n
                        << (decrypt ? " decrypt" : " encrypt");
                    EXPECT_EQ(Buf(out.begin() + 8 * n, out.end()),
                              Buf(16, 0xa5))
                        << k.name << " wrote past the end, n=" << n;
                    Buf inplace = in;
                    (decrypt ? k.decrypt : k.encrypt)(s, inplace.data(),
                                                      inplace.data(), n, key);
                    EXPECT_EQ(inplace, want) << k.name << " in place, n=" << n;
                }
}

TEST(Kernels, BlocksMatchAtRandomCountsAndUnalignedBuffers) {
    Bytes rnd(401);
    for (const Kernel &k : kernels())
        for (int trial = 0; trial < 40; ++trial) {
            const std::size_t n = rnd.below(300), shift = rnd.below(8);
            const Key key = key_of(rnd(32));
            Buf in = rnd(8 * n + shift);
            const Buf body(in.begin() + shift, in.end());
            Buf out(8 * n + 3);
            k.encrypt(builtin, in.data() + shift, out.data() + 3, n, key);
            EXPECT_EQ(Buf(out.begin() + 3, out.end()),
                      reference(body, key, false))
                << k.name << " n=" << n;
            k.decrypt(builtin, in.data() + shift, out.data() + 3, n, key);
            EXPECT_EQ(Buf(out.begin() + 3, out.end()),
                      reference(body, key, true))
                << k.name << " n=" << n;
        }
}

// A run cut into consecutive calls at random points gives what one call
// gives: each call's short last pass covers exactly its own blocks.
TEST(Kernels, BlocksSplitOverCallsMatchOneCall) {
    Bytes rnd(405);
    for (const Kernel &k : kernels())
        for (int trial = 0; trial < 30; ++trial) {
            const std::size_t n = 1 + rnd.below(400);
            const Key key = key_of(rnd(32));
            const Buf in = rnd(8 * n);
            for (bool decrypt : {false, true}) {
                const BlocksFn fn = decrypt ? k.decrypt : k.encrypt;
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
                EXPECT_EQ(pieces, whole) << k.name << " n=" << n;
                EXPECT_EQ(inplace, whole) << k.name << " in place, n=" << n;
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
    for (const Kernel &k : kernels())
        for (bool decrypt : {false, true}) {
            Buf out(in.size());
            (decrypt ? k.decrypt : k.encrypt)(builtin, in.data(), out.data(),
                                              64, key);
            EXPECT_EQ(out, reference(in, key, decrypt)) << k.name;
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
    for (const Kernel &k : kernels()) {
        if (k.hash == nullptr ||
            k.hash == velmoran::internal::portable::hash_blocks)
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
            k.hash(set, h, data.data() + shift, n);
            EXPECT_TRUE(std::equal(h, h + 8, want))
                << k.name << " n=" << n << " set "
                << trial % velmoran::internal::kSboxSetCount;
        }
    }
}

#if VELMORAN_SIMD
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
#endif

// The AVX-512 kernel derives its tables from the set it is given.
TEST(Kernels, Avx512KernelMatchesGcryptUnderEveryStandardSet) {
#if VELMORAN_SIMD
    if (!velmoran::internal::avx512::supported())
        GTEST_SKIP() << "skipped: no AVX-512";
    ASSERT_TRUE(gcry_check_version(nullptr));
    Bytes rnd(406);
    for (int set = 0; set < velmoran::internal::kSboxSetCount; ++set)
        for (std::size_t n : {std::size_t{1}, std::size_t{17}, std::size_t{128},
                              std::size_t{200}}) {
            const Buf raw_key = rnd(32), in = rnd(8 * n);
            const Key key = key_of(raw_key);
            const char *oid = velmoran::internal::kSboxSetRows[set].oid;
            Buf out(8 * n);
            velmoran::internal::avx512::encrypt_blocks(
                velmoran::internal::kSboxSets[set], in.data(), out.data(), n,
                key);
            EXPECT_EQ(out, gcrypt_ecb(oid, raw_key, in, false))
                << oid << " n=" << n;
            velmoran::internal::avx512::decrypt_blocks(
                velmoran::internal::kSboxSets[set], in.data(), out.data(), n,
                key);
            EXPECT_EQ(out, gcrypt_ecb(oid, raw_key, in, true))
                << oid << " n=" << n;
        }
#else
    GTEST_SKIP() << "skipped: no AVX-512 (built with VELMORAN_SIMD=OFF)";
#endif
}

TEST(Kernels, Avx512KernelIsUnderTestHere) {
#if VELMORAN_SIMD
    if (!velmoran::internal::avx512::supported())
        GTEST_SKIP() << "skipped: no AVX-512";
    EXPECT_EQ(kernels().back().name, std::string("avx512"));
#else
    GTEST_SKIP() << "skipped: no AVX-512 (built with VELMORAN_SIMD=OFF)";
#endif
}

TEST(Kernels, Avx2KernelIsUnderTestHere) {
#if VELMORAN_SIMD
    if (!velmoran::internal::avx2::supported())
        GTEST_SKIP()
            << "no AVX2 on this CPU: only the portable kernel is compared";
    const std::vector<Kernel> k = kernels();
    EXPECT_TRUE(std::any_of(k.begin(), k.end(), [](const Kernel &x) {
        return x.name == std::string("avx2");
    }));
#else
    GTEST_SKIP() << "built with VELMORAN_SIMD=OFF";
#endif
}

TEST(Kernels, NameIsTheKernelBulkCallsUse) {
    const char *name = velmoran::internal::bulk_kernel_name();
#if VELMORAN_SIMD
    EXPECT_STREQ(name, velmoran::internal::avx512::supported() ? "avx512"
                       : velmoran::internal::avx2::supported() ? "avx2"
                                                               : "portable");
#else
    EXPECT_STREQ(name, "portable");
#endif
}

TEST(Kernels, NameIsTheKernelTheHashStepUses) {
    const char *name = velmoran::internal::hash_kernel_name();
#if VELMORAN_SIMD
    EXPECT_STREQ(name, velmoran::internal::avx512::supported() ? "avx512"
                       : velmoran::internal::avx2::supported() ? "avx2"
                                                               : "portable");
#else
    EXPECT_STREQ(name, "portable");
#endif
}

} // namespace
