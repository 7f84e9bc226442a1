// AVX2 kernel for the hash step: its four encryptions, each under its own
// key, one per 32-bit lane of a vector.
//
// Four blocks are too few to fill the byte-sliced bulk kernel, and as
// scalar code they run out of instruction slots; here the four rounds side
// by side cost one chain of vector operations. Each of the eight 4-bit
// S-boxes is a vpshufb lookup into its stored row over all bytes; constant
// byte blends then keep, in each byte, the lookups of that byte's own two
// rows. No memory is indexed by key or data.
//
// As in the bulk kernel, only intrinsics and this file's own functions are
// used, so no inline function shared with other files is built with -mavx2.
#include <immintrin.h>

#include "kernel.hpp"

namespace velmoran::avx2 {

namespace {

using V = __m128i;

struct NibbleTables {
    V low[4], high[4]; // byte m: S(2m+1) for its low nibble, S(2m+2) << 4
};

NibbleTables derive_tables() {
    NibbleTables t;
    for (int m = 0; m < 4; ++m) {
        // S(n) is stored as row 8-n; entries are below 16, so the 16-bit
        // shift keeps each in its byte.
        t.low[m] = _mm_loadu_si128(reinterpret_cast<const V *>(sbox_rows[7 - 2 * m]));
        t.high[m] = _mm_slli_epi16(
            _mm_loadu_si128(reinterpret_cast<const V *>(sbox_rows[6 - 2 * m])), 4);
    }
    return t;
}

// b ^= f(a + k) in each lane.
inline V half_round(V a, V b, V k, const NibbleTables &t) {
    const V nibble = _mm_set1_epi8(0x0f);
    const V x = _mm_add_epi32(a, k);
    const V lo = _mm_and_si128(x, nibble);
    const V hi = _mm_and_si128(_mm_srli_epi32(x, 4), nibble);
    // part[m] is right in byte m of each word and ignored elsewhere.
    V part[4];
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m)
        part[m] = _mm_or_si128(_mm_shuffle_epi8(t.low[m], lo),
                               _mm_shuffle_epi8(t.high[m], hi));
    // Blends take the second operand where the mask byte's top bit is set:
    // byte 1 from part 1, byte 3 from part 3, then bytes 2-3 from that.
    const V byte1 = _mm_set1_epi32(0x0000ff00);
    const V byte3 = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const V bytes23 = _mm_set1_epi32(static_cast<int>(0xffff0000u));
    const V y = _mm_blendv_epi8(_mm_blendv_epi8(part[0], part[1], byte1),
                                _mm_blendv_epi8(part[2], part[3], byte3), bytes23);
    const V rotated = _mm_or_si128(_mm_slli_epi32(y, 11), _mm_srli_epi32(y, 21));
    return _mm_xor_si128(b, rotated);
}

} // namespace

void encrypt_four(uint32_t (&a)[4], uint32_t (&b)[4], const Key (&keys)[4]) {
    const NibbleTables t = derive_tables();
    // The caller has just written keys, a and b word by word, so they are
    // read word by word: a wide load over several narrow stores that are
    // still in flight cannot be forwarded from them.
    V k[8];
    for (int i = 0; i < 8; ++i)
        k[i] = _mm_setr_epi32(static_cast<int>(keys[0].k[i]), static_cast<int>(keys[1].k[i]),
                              static_cast<int>(keys[2].k[i]), static_cast<int>(keys[3].k[i]));
    V va = _mm_setr_epi32(static_cast<int>(a[0]), static_cast<int>(a[1]),
                          static_cast<int>(a[2]), static_cast<int>(a[3]));
    V vb = _mm_setr_epi32(static_cast<int>(b[0]), static_cast<int>(b[1]),
                          static_cast<int>(b[2]), static_cast<int>(b[3]));
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 8; i += 2) {
            vb = half_round(va, vb, k[i], t);
            va = half_round(vb, va, k[i + 1], t);
        }
    for (int i = 7; i > 0; i -= 2) {
        vb = half_round(va, vb, k[i], t);
        va = half_round(vb, va, k[i - 1], t);
    }
    _mm_storeu_si128(reinterpret_cast<V *>(a), va);
    _mm_storeu_si128(reinterpret_cast<V *>(b), vb);
}

} // namespace velmoran::avx2
