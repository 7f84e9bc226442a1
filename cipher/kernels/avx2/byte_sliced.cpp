// AVX2 bulk kernel: 32 blocks per pass, byte-sliced.
//
// The 32 blocks are transposed so that register r holds byte r of every
// block; a round then works on four registers per word, with the rounds of
// byte_sliced_round.hpp: no table is indexed by key or data and nothing
// branches on them, so the kernel is free of cache-timing and branch leaks.
//
// Only intrinsics, this file's own functions and byte_sliced_round.hpp's (of
// which this file compiles its own copy) are used here: an inline function
// shared with other files, compiled with -mavx2 here, could be the copy the
// linker keeps for all of them.
#include <immintrin.h>

#include "core/bytes.hpp"
#include "core/round_schedule.hpp"
#include "kernels/avx2/byte_sliced_round.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal::avx2 {

namespace {

constexpr std::size_t kBlocks = 32;

// The key words as byte broadcasts: every block has the same key.
void load_key_bytes(const Key &key, KeyBytes (&out)[8]) {
    for (int i = 0; i < 8; ++i)
        for (int m = 0; m < 4; ++m) {
            const auto byte = static_cast<char>(key.k[i] >> (8 * m));
            out[i].k[m] = _mm256_set1_epi8(byte);
            out[i].k_plus1[m] = _mm256_set1_epi8(static_cast<char>(byte + 1));
        }
}

template <bool Decrypt>
inline void rounds(Ymm (&a)[4], Ymm (&b)[4], const KeyBytes (&key)[8],
                   const RoundTables &t) {
    const RoundOrder &order = Decrypt ? kDecryptOrder : kEncryptOrder;
    for (int r = 0; r < kRounds; r += 2) {
        round(a, b, key[order.key[r]], t);
        round(b, a, key[order.key[r + 1]], t);
    }
}

// 8x8 transpose of 16-bit units inside each 128-bit lane; its own inverse.
inline void transpose16(Ymm (&x)[8]) {
    Ymm t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_epi16(x[2 * i], x[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_epi16(x[2 * i], x[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 2; ++i) {
            u[4 * h + 2 * i] =
                _mm256_unpacklo_epi32(t[4 * h + i], t[4 * h + i + 2]);
            u[4 * h + 2 * i + 1] =
                _mm256_unpackhi_epi32(t[4 * h + i], t[4 * h + i + 2]);
        }
    for (int i = 0; i < 4; ++i) {
        x[2 * i] = _mm256_unpacklo_epi64(u[i], u[i + 4]);
        x[2 * i + 1] = _mm256_unpackhi_epi64(u[i], u[i + 4]);
    }
}

// Register r of the sliced form holds byte r of all 32 blocks, in an order
// that unslice undoes: bytes of the two blocks in each lane are paired by
// position, then the lanes' 16-bit pairs are transposed.
inline void slice(const unsigned char *in, Ymm (&r)[8]) {
    const Ymm pair_bytes =
        _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15,
                         0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    for (int i = 0; i < 8; ++i)
        r[i] = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const Ymm *>(in + 32 * i)),
            pair_bytes);
    transpose16(r);
}

inline void unslice(Ymm (&r)[8], unsigned char *out) {
    const Ymm unpair_bytes =
        _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15,
                         0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    transpose16(r);
    for (int i = 0; i < 8; ++i)
        _mm256_storeu_si256(reinterpret_cast<Ymm *>(out + 32 * i),
                            _mm256_shuffle_epi8(r[i], unpair_bytes));
}

template <bool Decrypt>
void pass(const unsigned char *in, unsigned char *out, const KeyBytes (&key)[8],
          const RoundTables &t) {
    Ymm r[8];
    slice(in, r);
    Ymm a[4] = {r[0], r[1], r[2], r[3]}, b[4] = {r[4], r[5], r[6], r[7]};
    rounds<Decrypt>(a, b, key, t);
    // The output block is (b, a).
    for (int m = 0; m < 4; ++m) {
        r[m] = b[m];
        r[4 + m] = a[m];
    }
    unslice(r, out);
}

template <bool Decrypt>
void crypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                  std::size_t n, const Key &key) {
    const RoundTables t = derive_tables(s);
    KeyBytes key_bytes[8];
    load_key_bytes(key, key_bytes);
    for (; n >= kBlocks; n -= kBlocks, in += 8 * kBlocks, out += 8 * kBlocks)
        pass<Decrypt>(in, out, key_bytes, t);
    if (n > 0) {
        // A short last pass runs on a zero-padded copy, wiped after: it
        // held the data and the output.
        alignas(32) unsigned char buf[8 * kBlocks] = {};
        for (std::size_t i = 0; i < 8 * n; ++i)
            buf[i] = in[i];
        pass<Decrypt>(buf, buf, key_bytes, t);
        for (std::size_t i = 0; i < 8 * n; ++i)
            out[i] = buf[i];
        wipe(buf, sizeof buf);
    }
    wipe(key_bytes, sizeof key_bytes);
}

} // namespace

void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks<false>(s, in, out, n, key);
}

void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks<true>(s, in, out, n, key);
}

} // namespace velmoran::internal::avx2
