// The kernels of the registry against the single-block transform. For
// random keys, block counts and standard S-box sets every bulk kernel that
// runs here gives what encrypting or decrypting one block at a time gives
// (the table-free rounds, which for the built-in set give the legacy
// single-block path's bytes), in place or not and with the run split over
// two calls, and decryption undoes encryption; each input also holds one of
// them, in turn, to libgcrypt's ECB under its set. The portable hash
// step's four encryptions, each block under its own key, give what four
// single encryptions give, and every hash step kernel (the public-data ones
// too) gives what the portable step gives block by block, under every
// S-box set.
#include <gcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "gcrypt_oracle.hpp"
#include "core/table_rounds.hpp"
#include "core/packed_rounds.hpp"
#include "kernels/kernels.hpp"
#include "kernels/registry.hpp"

namespace {

using Buf = std::vector<uint8_t>;
using velmoran::internal::BulkKernel;
using velmoran::internal::HashKernel;

// The registry's kernels that run here: the bulk ones (the one that is not
// constant-time too), and the hash step ones, the public-data ones
// included.
template <typename K>
std::vector<const K *>
running(std::initializer_list<std::span<const K>> lists) {
    std::vector<const K *> k;
    for (const std::span<const K> list : lists)
        for (const K &x : list)
            if (x.runs_here())
                k.push_back(&x);
    return k;
}

const std::vector<const BulkKernel *> &all_kernels() {
    static const std::vector<const BulkKernel *> list =
        running({velmoran::internal::bulk_kernels()});
    return list;
}

const std::vector<const HashKernel *> &all_hash_kernels() {
    static const std::vector<const HashKernel *> list =
        running({velmoran::internal::hash_kernels(),
                 velmoran::internal::public_hash_kernels()});
    return list;
}

void check_four(velmoran_fuzz::FuzzInput &input) {
    velmoran::internal::Key keys[4];
    uint32_t a[4], b[4], want_a[4], want_b[4];
    for (int j = 0; j < 4; ++j) {
        const Buf raw = input.bytes(32), block = input.bytes(8);
        keys[j] = velmoran::internal::load_key(raw.data());
        want_a[j] = velmoran::internal::load32(block.data());
        want_b[j] = velmoran::internal::load32(block.data() + 4);
    }
    std::copy(want_a, want_a + 4, a);
    std::copy(want_b, want_b + 4, b);
    for (int j = 0; j < 4; ++j)
        velmoran::internal::encrypt_words(want_a[j], want_b[j], keys[j]);
    velmoran::internal::portable::encrypt_four(
        velmoran::internal::builtin_sbox(), a, b, keys);
    FUZZ_CHECK(std::equal(a, a + 4, want_a) && std::equal(b, b + 4, want_b));
}

// Up to four message blocks chained from an arbitrary value, under the set
// that the value's first byte picks.
void check_hash(velmoran_fuzz::FuzzInput &input) {
    const Buf chain = input.bytes(32);
    const velmoran::internal::Sbox &set =
        velmoran::internal::kSboxSets[chain[0] %
                                      velmoran::internal::kSboxSetCount];
    const std::size_t n = input.below(5);
    const Buf blocks = input.bytes(32 * n);
    uint32_t want[8];
    for (int i = 0; i < 8; ++i)
        want[i] = velmoran::internal::load32(chain.data() + 4 * i);
    uint32_t start[8];
    std::copy(want, want + 8, start);
    for (std::size_t b = 0; b < n; ++b)
        velmoran::internal::portable::hash_blocks(set, want,
                                                  blocks.data() + 32 * b, 1);
    for (const HashKernel *k : all_hash_kernels()) {
        uint32_t h[8];
        std::copy(start, start + 8, h);
        k->fn(set, h, blocks.data(), n);
        FUZZ_CHECK(std::equal(h, h + 8, want));
    }
}

// Kernel k under the set numbered `set` against libgcrypt's ECB under the
// same set.
void check_set(const BulkKernel &k, int set, const Buf &raw_key,
               const Buf &in) {
    const std::size_t blocks = in.size() / 8;
    gcry_cipher_hd_t h;
    FUZZ_CHECK(gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB,
                                0) == 0);
    FUZZ_CHECK(gcry_cipher_ctl(h, GCRYCTL_SET_SBOX,
                               const_cast<char *>(
                                   velmoran::internal::kSboxSetRows[set].oid),
                               0) == 0);
    FUZZ_CHECK(gcry_cipher_setkey(h, raw_key.data(), raw_key.size()) == 0);
    Buf want(in.size()), ours(in.size());
    if (!in.empty())
        FUZZ_CHECK(gcry_cipher_encrypt(h, want.data(), want.size(), in.data(),
                                       in.size()) == 0);
    gcry_cipher_close(h);
    const velmoran::internal::Sbox &s = velmoran::internal::kSboxSets[set];
    const velmoran::internal::Key key =
        velmoran::internal::load_key(raw_key.data());
    k.fn.encrypt(s, in.data(), ours.data(), blocks, key);
    FUZZ_CHECK(ours == want);
    k.fn.decrypt(s, ours.data(), ours.data(), blocks, key);
    FUZZ_CHECK(ours == in);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    velmoran_fuzz::start_gcrypt();
    for (const BulkKernel *k : all_kernels())
        std::fprintf(stderr, "bulk kernel under test: %s\n", k->name);
    for (const BulkKernel &k : velmoran::internal::bulk_kernels())
        if (!k.runs_here())
            std::fprintf(stderr, "%s skipped: this CPU does not run it\n",
                         k.name);
    for (const HashKernel *k : all_hash_kernels())
        std::fprintf(stderr, "hash kernel under test: %s\n", k->name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    velmoran_fuzz::FuzzInput input(bytes, size);
    check_four(input);
    check_hash(input);
    const std::size_t split_choice = input.below(65536);
    const int set =
        static_cast<int>(input.below(velmoran::internal::kSboxSetCount));
    const velmoran::internal::Sbox &s = velmoran::internal::kSboxSets[set];
    const Buf raw_key = input.bytes(32);
    const velmoran::internal::Key key =
        velmoran::internal::load_key(raw_key.data());
    const Buf data = input.rest();
    const std::size_t blocks = data.size() / 8;
    const Buf in(data.begin(), data.begin() + static_cast<long>(8 * blocks));

    Buf enc_ref(in.size()), dec_ref(in.size());
    for (std::size_t at = 0; at < in.size(); at += 8) {
        velmoran::internal::crypt_block(s, in.data() + at, enc_ref.data() + at,
                                        key, false);
        velmoran::internal::crypt_block(s, in.data() + at, dec_ref.data() + at,
                                        key, true);
    }
    if (&s == &velmoran::internal::builtin_sbox())
        for (std::size_t at = 0; at < in.size(); at += 8) {
            Buf legacy(8);
            velmoran::internal::encrypt_block(in.data() + at, legacy.data(),
                                              key);
            FUZZ_CHECK(std::equal(legacy.begin(), legacy.end(),
                                  enc_ref.begin() + static_cast<long>(at)));
        }
    for (const BulkKernel *kp : all_kernels()) {
        if (!kp->takes(s))
            continue;
        const BulkKernel &k = *kp;
        Buf enc(in.size()), dec(in.size());
        k.fn.encrypt(s, in.data(), enc.data(), blocks, key);
        k.fn.decrypt(s, in.data(), dec.data(), blocks, key);
        FUZZ_CHECK(enc == enc_ref);
        FUZZ_CHECK(dec == dec_ref);
        Buf same = enc;
        k.fn.decrypt(s, same.data(), same.data(), blocks, key);
        FUZZ_CHECK(same == in);
        k.fn.encrypt(s, same.data(), same.data(), blocks, key);
        FUZZ_CHECK(same == enc_ref);
        // The same run over two calls, the first ending anywhere.
        const std::size_t first = split_choice % (blocks + 1);
        Buf split(in.size());
        k.fn.encrypt(s, in.data(), split.data(), first, key);
        k.fn.encrypt(s, in.data() + 8 * first, split.data() + 8 * first,
                     blocks - first, key);
        FUZZ_CHECK(split == enc_ref);
    }
    // One kernel per input against libgcrypt, in turn.
    const std::vector<const BulkKernel *> &kernels = all_kernels();
    const BulkKernel &oracle_kernel = *kernels[split_choice % kernels.size()];
    if (oracle_kernel.takes(s))
        check_set(oracle_kernel, set, raw_key, in);
    return 0;
}
