// The byte-sliced GOST round of the AVX2 kernels: a word of 32 blocks is
// four registers, register m holding byte m of every block (a block may have
// its own key bytes). The eight 4-bit S-boxes become vpshufb lookups into
// the stored S-box rows, one row per nibble position, so no table is indexed
// by key or data and nothing branches on them.
//
// Include this only from files built with -mavx2 (byte_sliced.cpp,
// multi_hash.cpp). Everything here is in an anonymous
// namespace, so each such file compiles its own copy: an inline function
// shared with files built otherwise could be the copy the linker keeps for
// all of them.
#pragma once

#include <immintrin.h>

#include "sbox/set.hpp"

namespace velmoran::internal::avx2 {

namespace {

using Ymm = __m256i;

// The round function's substitution and rotation by 11, per byte position m
// of its input. Rotating by 11 moves byte m to byte m+1 and shifts by 3, so
// output byte j takes the low byte of (y[j-1] << 3) and y[j-2] >> 5:
//   y << 3 = low row << 3 | (high row & 1) << 7, and y >> 5 = high row >> 1.
// All three are derived in registers from the stored rows.
struct RoundTables {
    Ymm low3[4], high7[4], high5[4];
};

Ymm broadcast_row(const Sbox &s, int row) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.rows[row])));
}

RoundTables derive_tables(const Sbox &s) {
    RoundTables t;
    for (int m = 0; m < 4; ++m) {
        // Byte m: low nibble 2m, high nibble 2m + 1.
        const Ymm low = broadcast_row(s, row_of_nibble(2 * m)),
                  high = broadcast_row(s, row_of_nibble(2 * m + 1));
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

// One key word as four byte registers, and the same plus one (see add_key).
struct KeyBytes {
    Ymm k[4], k_plus1[4];
};

// x = a + k modulo 2^32 on byte-sliced words. Byte m's own sum overflows
// exactly when its saturating sum differs from its wrapping sum; a carry
// passes through a byte whose sum is 0xff. Masks are all-ones where no
// carry enters, and t + no_carry + 1 is t plus the carry.
inline void add_key(const Ymm (&a)[4], const KeyBytes &key, Ymm (&x)[4]) {
    const Ymm all = _mm256_set1_epi8(-1);
    const Ymm t0 = _mm256_add_epi8(a[0], key.k[0]);
    const Ymm t1 = _mm256_add_epi8(a[1], key.k[1]);
    const Ymm t2 = _mm256_add_epi8(a[2], key.k[2]);
    const Ymm own0 = _mm256_cmpeq_epi8(_mm256_adds_epu8(a[0], key.k[0]), t0);
    const Ymm own1 = _mm256_cmpeq_epi8(_mm256_adds_epu8(a[1], key.k[1]), t1);
    const Ymm own2 = _mm256_cmpeq_epi8(_mm256_adds_epu8(a[2], key.k[2]), t2);
    const Ymm pass1 = _mm256_cmpeq_epi8(t1, all);
    const Ymm pass2 = _mm256_cmpeq_epi8(t2, all);
    const Ymm none1 = own0;
    const Ymm none2 =
        _mm256_andnot_si256(_mm256_andnot_si256(none1, pass1), own1);
    const Ymm none3 =
        _mm256_andnot_si256(_mm256_andnot_si256(none2, pass2), own2);
    x[0] = t0;
    x[1] = _mm256_add_epi8(_mm256_add_epi8(a[1], key.k_plus1[1]), none1);
    x[2] = _mm256_add_epi8(_mm256_add_epi8(a[2], key.k_plus1[2]), none2);
    x[3] = _mm256_add_epi8(_mm256_add_epi8(a[3], key.k_plus1[3]), none3);
}

// One round on 32 blocks: b ^= f(a + k).
inline void round(const Ymm (&a)[4], Ymm (&b)[4], const KeyBytes &key,
                  const RoundTables &t) {
    const Ymm nibble = _mm256_set1_epi8(0x0f);
    Ymm x[4], lo[4], hi[4];
    add_key(a, key, x);
    for (int m = 0; m < 4; ++m) {
        lo[m] = _mm256_and_si256(x[m], nibble);
        hi[m] = _mm256_and_si256(_mm256_srli_epi16(x[m], 4), nibble);
    }
    for (int j = 0; j < 4; ++j) {
        const int m1 = (j + 3) & 3, m2 = (j + 2) & 3;
        const Ymm w = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(t.low3[m1], lo[m1]),
                            _mm256_shuffle_epi8(t.high7[m1], hi[m1])),
            _mm256_shuffle_epi8(t.high5[m2], hi[m2]));
        b[j] = _mm256_xor_si256(b[j], w);
    }
}

} // namespace

} // namespace velmoran::internal::avx2
