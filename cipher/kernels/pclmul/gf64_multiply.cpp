// GF(2^64) products by PCLMULQDQ, two blocks of h and two of x per 16-byte
// load, the x blocks byte-swapped by one pshufb. The 128-bit products of a
// run are summed before any reduction (XOR is linear), and the sum is
// reduced once (gf64_reduce.hpp).
//
// Only intrinsics, builtins and gf64_reduce.hpp's function (of which this
// file compiles its own copy) here: an inline function shared with files
// built without -mpclmul -mssse3 could be the copy the linker keeps.
#include <immintrin.h>

#include "core/build_config.hpp"
#include "kernels/magma_kernels.hpp"
#include "kernels/pclmul/gf64_reduce.hpp"

namespace velmoran::internal::pclmul {

namespace {

// The products of the two blocks at h and at x (imm 0x00: the first
// blocks, 0x11: the second), XORed into s; x's qwords byte-swapped.
inline __m128i multiply_add(__m128i s, __m128i h, __m128i x, __m128i swap) {
    x = _mm_shuffle_epi8(x, swap);
    return _mm_xor_si128(s, _mm_xor_si128(_mm_clmulepi64_si128(h, x, 0x00),
                                          _mm_clmulepi64_si128(h, x, 0x11)));
}

inline __m128i load(const unsigned char *p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

} // namespace

uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n) {
    // Reverses the bytes of each qword.
    const __m128i swap =
        _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m128i s0 = _mm_setzero_si128(), s1 = s0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 = multiply_add(s0, load(h + 8 * i), load(x + 8 * i), swap);
        s1 = multiply_add(s1, load(h + 8 * i + 16), load(x + 8 * i + 16), swap);
    }
    if (i + 2 <= n) {
        s0 = multiply_add(s0, load(h + 8 * i), load(x + 8 * i), swap);
        i += 2;
    }
    if (i < n) // one block, the high qwords zero
        s1 = multiply_add(
            s1, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(h + 8 * i)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(x + 8 * i)),
            swap);
    return gf64_reduce(_mm_xor_si128(s0, s1));
}

} // namespace velmoran::internal::pclmul
