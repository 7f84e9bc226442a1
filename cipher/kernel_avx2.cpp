// AVX2 bulk kernel: 32 blocks per pass, byte-sliced.
//
// The 32 blocks are transposed so that register r holds byte r of every
// block; a round then works on four registers per word. The eight 4-bit
// S-boxes become vpshufb lookups into the stored S-box rows, one row per
// nibble position, so no table is indexed by key or data and nothing
// branches on them: the kernel is free of cache-timing and branch leaks.
//
// Only intrinsics and this file's own functions are used here: an inline
// function shared with other files, compiled with -mavx2 here, could be the
// copy the linker keeps for all of them.
#include <immintrin.h>

#include "kernel.hpp"

namespace velmoran::avx2 {

namespace {

using V = __m256i;
constexpr std::size_t kBlocks = 32;

// The round function's substitution and rotation by 11, per byte position m
// of its input. Rotating by 11 moves byte m to byte m+1 and shifts by 3, so
// output byte j takes the low byte of (y[j-1] << 3) and y[j-2] >> 5:
//   y << 3 = low row << 3 | (high row & 1) << 7, and y >> 5 = high row >> 1.
// All three are derived in registers from the stored rows.
struct RoundTables {
    V low3[4], high7[4], high5[4];
};

V broadcast_row(const Sbox &s, int row) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.rows[row])));
}

RoundTables derive_tables(const Sbox &s) {
    RoundTables t;
    for (int m = 0; m < 4; ++m) {
        // Byte m: low nibble through S(2m+1), high nibble through S(2m+2);
        // S(n) is stored as row 8-n.
        const V low = broadcast_row(s, 7 - 2 * m),
                high = broadcast_row(s, 6 - 2 * m);
        // Entries are below 16, so 16-bit shifts keep them in their byte
        // except for the bit that srli moves down, which the mask drops.
        t.low3[m] = _mm256_slli_epi16(low, 3);
        t.high7[m] =
            _mm256_slli_epi16(_mm256_and_si256(high, _mm256_set1_epi8(1)), 7);
        t.high5[m] =
            _mm256_and_si256(_mm256_srli_epi16(high, 1), _mm256_set1_epi8(7));
    }
    return t;
}

// One key word as four byte broadcasts, and the same plus one (see add_key).
struct KeyBytes {
    V k[4], k_plus1[4];
};

void load_key_bytes(const Key &key, KeyBytes (&out)[8]) {
    for (int i = 0; i < 8; ++i)
        for (int m = 0; m < 4; ++m) {
            const auto byte = static_cast<char>(key.k[i] >> (8 * m));
            out[i].k[m] = _mm256_set1_epi8(byte);
            out[i].k_plus1[m] = _mm256_set1_epi8(static_cast<char>(byte + 1));
        }
}

// x = a + k modulo 2^32 on byte-sliced words. Byte m's own sum overflows
// exactly when its saturating sum differs from its wrapping sum; a carry
// passes through a byte whose sum is 0xff. Masks are all-ones where no
// carry enters, and t + no_carry + 1 is t plus the carry.
inline void add_key(const V (&a)[4], const KeyBytes &key, V (&x)[4]) {
    const V all = _mm256_set1_epi8(-1);
    const V t0 = _mm256_add_epi8(a[0], key.k[0]);
    const V t1 = _mm256_add_epi8(a[1], key.k[1]);
    const V t2 = _mm256_add_epi8(a[2], key.k[2]);
    const V own0 = _mm256_cmpeq_epi8(_mm256_adds_epu8(a[0], key.k[0]), t0);
    const V own1 = _mm256_cmpeq_epi8(_mm256_adds_epu8(a[1], key.k[1]), t1);
    const V own2 = _mm256_cmpeq_epi8(_mm256_adds_epu8(a[2], key.k[2]), t2);
    const V pass1 = _mm256_cmpeq_epi8(t1, all);
    const V pass2 = _mm256_cmpeq_epi8(t2, all);
    const V none1 = own0;
    const V none2 =
        _mm256_andnot_si256(_mm256_andnot_si256(none1, pass1), own1);
    const V none3 =
        _mm256_andnot_si256(_mm256_andnot_si256(none2, pass2), own2);
    x[0] = t0;
    x[1] = _mm256_add_epi8(_mm256_add_epi8(a[1], key.k_plus1[1]), none1);
    x[2] = _mm256_add_epi8(_mm256_add_epi8(a[2], key.k_plus1[2]), none2);
    x[3] = _mm256_add_epi8(_mm256_add_epi8(a[3], key.k_plus1[3]), none3);
}

// One round on 32 blocks: b ^= f(a + k).
inline void round(const V (&a)[4], V (&b)[4], const KeyBytes &key,
                  const RoundTables &t) {
    const V nibble = _mm256_set1_epi8(0x0f);
    V x[4], lo[4], hi[4];
    add_key(a, key, x);
    for (int m = 0; m < 4; ++m) {
        lo[m] = _mm256_and_si256(x[m], nibble);
        hi[m] = _mm256_and_si256(_mm256_srli_epi16(x[m], 4), nibble);
    }
    for (int j = 0; j < 4; ++j) {
        const int m1 = (j + 3) & 3, m2 = (j + 2) & 3;
        const V w = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(t.low3[m1], lo[m1]),
                            _mm256_shuffle_epi8(t.high7[m1], hi[m1])),
            _mm256_shuffle_epi8(t.high5[m2], hi[m2]));
        b[j] = _mm256_xor_si256(b[j], w);
    }
}

template <bool Decrypt>
inline void rounds(V (&a)[4], V (&b)[4], const KeyBytes (&key)[8],
                   const RoundTables &t) {
    const RoundOrder &order = Decrypt ? kDecryptOrder : kEncryptOrder;
    for (int r = 0; r < kRounds; r += 2) {
        round(a, b, key[order.key[r]], t);
        round(b, a, key[order.key[r + 1]], t);
    }
}

// 8x8 transpose of 16-bit units inside each 128-bit lane; its own inverse.
inline void transpose16(V (&x)[8]) {
    V t[8], u[8];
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
inline void slice(const unsigned char *in, V (&r)[8]) {
    const V pair_bytes =
        _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15,
                         0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    for (int i = 0; i < 8; ++i)
        r[i] = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const V *>(in + 32 * i)),
            pair_bytes);
    transpose16(r);
}

inline void unslice(V (&r)[8], unsigned char *out) {
    const V unpair_bytes =
        _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15,
                         0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    transpose16(r);
    for (int i = 0; i < 8; ++i)
        _mm256_storeu_si256(reinterpret_cast<V *>(out + 32 * i),
                            _mm256_shuffle_epi8(r[i], unpair_bytes));
}

template <bool Decrypt>
void pass(const unsigned char *in, unsigned char *out, const KeyBytes (&key)[8],
          const RoundTables &t) {
    V r[8];
    slice(in, r);
    V a[4] = {r[0], r[1], r[2], r[3]}, b[4] = {r[4], r[5], r[6], r[7]};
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
        // A short last pass runs on a padded copy.
        alignas(32) unsigned char buf[8 * kBlocks] = {};
        for (std::size_t i = 0; i < 8 * n; ++i)
            buf[i] = in[i];
        pass<Decrypt>(buf, buf, key_bytes, t);
        for (std::size_t i = 0; i < 8 * n; ++i)
            out[i] = buf[i];
    }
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

} // namespace velmoran::avx2
