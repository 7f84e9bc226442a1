// GF(2^64) products by PCLMULQDQ. The 128-bit products of a run are summed
// before any reduction (XOR is linear), and the sum is reduced once: its
// high half h stands for h x^64 = h (x^4 + x^3 + x + 1), a product of at
// most 68 bits whose top 4 bits fold in the same way once more.
//
// Only intrinsics and builtins here: an inline function shared with files
// built without -mpclmul could be the copy the linker keeps.
#include <immintrin.h>

#include "core/build_config.hpp"
#include "kernels/magma_kernels.hpp"

namespace velmoran::internal::pclmul {

namespace {

// A big-endian block (x), or a byte-reversed one (h).
inline __m128i load_block(const unsigned char *p) {
    uint64_t v;
    __builtin_memcpy(&v, p, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(__builtin_bswap64(v)));
}

inline __m128i load_reversed(const unsigned char *p) {
    uint64_t v;
    __builtin_memcpy(&v, p, 8);
    return _mm_cvtsi64_si128(static_cast<long long>(v));
}

inline uint64_t reduce(__m128i p) {
    const __m128i poly = _mm_cvtsi64_si128(0x1b);
    const __m128i t = _mm_clmulepi64_si128(p, poly, 0x01); // high half
    const __m128i u = _mm_clmulepi64_si128(t, poly, 0x01); // its top bits
    const __m128i r = _mm_xor_si128(p, _mm_xor_si128(t, u));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(r));
}

} // namespace

uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n) {
    __m128i s0 = _mm_setzero_si128(), s1 = s0;
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        s0 = _mm_xor_si128(s0,
                           _mm_clmulepi64_si128(load_reversed(h + 8 * i),
                                                load_block(x + 8 * i), 0x00));
        s1 = _mm_xor_si128(
            s1, _mm_clmulepi64_si128(load_reversed(h + 8 * i + 8),
                                     load_block(x + 8 * i + 8), 0x00));
    }
    if (i < n)
        s0 = _mm_xor_si128(s0,
                           _mm_clmulepi64_si128(load_reversed(h + 8 * i),
                                                load_block(x + 8 * i), 0x00));
    return reduce(_mm_xor_si128(s0, s1));
}

} // namespace velmoran::internal::pclmul
