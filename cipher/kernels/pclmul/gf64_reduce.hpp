// The one reduction of the carry-less GF(2^64) kernels: a 128-bit sum of
// products modulo x^64 + x^4 + x^3 + x + 1. Its high half h stands for
// h x^64 = h (x^4 + x^3 + x + 1), a product of at most 68 bits whose top 4
// bits fold in the same way once more.
//
// Include this only from files built with -mpclmul (pclmul/ and vpclmul/
// gf64_multiply.cpp). It is in an anonymous namespace, so each such file
// compiles its own copy with its own flags: an inline function shared with
// files built otherwise could be the copy the linker keeps for all of them.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace velmoran::internal {

namespace {

inline uint64_t gf64_reduce(__m128i p) {
    const __m128i poly = _mm_cvtsi64_si128(0x1b);
    const __m128i t = _mm_clmulepi64_si128(p, poly, 0x01); // high half
    const __m128i u = _mm_clmulepi64_si128(t, poly, 0x01); // its top bits
    const __m128i r = _mm_xor_si128(p, _mm_xor_si128(t, u));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(r));
}

} // namespace

} // namespace velmoran::internal
