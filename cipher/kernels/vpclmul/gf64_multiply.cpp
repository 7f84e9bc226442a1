// GF(2^64) products by VPCLMULQDQ on 512-bit registers: eight blocks of h
// and eight of x per load, the x blocks byte-swapped by one vpshufb, and
// each 128-bit lane multiplied twice, its low qwords (imm 0x00) and its
// high ones (0x11). The 128-bit products are summed unreduced in several
// accumulators, the sum's lanes folded into one, and that is reduced once
// (gf64_reduce.hpp). The last n mod 8 blocks come by a masked load whose
// mask depends on n alone.
//
// Only intrinsics, builtins and gf64_reduce.hpp's function (of which this
// file compiles its own copy) here: an inline function shared with files
// built without these flags could be the copy the linker keeps.
#include "kernels/avx512/intrinsics.hpp"

#include "core/build_config.hpp"
#include "kernels/magma_kernels.hpp"
#include "kernels/pclmul/gf64_reduce.hpp"

namespace velmoran::internal::vpclmul {

namespace {

constexpr std::size_t kVector = 8; // blocks per register

// The products of the eight blocks at h and at x, XORed into s.
inline __m512i multiply_add(__m512i s, __m512i h, __m512i x, __m512i swap) {
    x = _mm512_shuffle_epi8(x, swap);
    return _mm512_ternarylogic_epi64(s, _mm512_clmulepi64_epi128(h, x, 0x00),
                                     _mm512_clmulepi64_epi128(h, x, 0x11),
                                     0x96); // three-way XOR
}

} // namespace

uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n) {
    // Reverses the bytes of each qword.
    const __m512i swap = _mm512_broadcast_i32x4(
        _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8));
    __m512i s0 = _mm512_setzero_si512(), s1 = s0, s2 = s0, s3 = s0;
    const auto at = [h, x, swap](__m512i s, std::size_t i) {
        return multiply_add(s, _mm512_loadu_si512(h + 8 * i),
                            _mm512_loadu_si512(x + 8 * i), swap);
    };
    std::size_t i = 0;
    for (; i + 4 * kVector <= n; i += 4 * kVector) {
        s0 = at(s0, i);
        s1 = at(s1, i + kVector);
        s2 = at(s2, i + 2 * kVector);
        s3 = at(s3, i + 3 * kVector);
    }
    for (; i + kVector <= n; i += kVector)
        s0 = at(s0, i);
    if (i < n) {
        // Masked-off blocks are neither read nor faulted on, and load as
        // zero, whose products are zero.
        const __mmask8 m = static_cast<__mmask8>((1u << (n - i)) - 1);
        s1 = multiply_add(s1, _mm512_maskz_loadu_epi64(m, h + 8 * i),
                          _mm512_maskz_loadu_epi64(m, x + 8 * i), swap);
    }
    const __m512i v =
        _mm512_ternarylogic_epi64(s0, s1, _mm512_xor_si512(s2, s3), 0x96);
    const __m256i w = _mm256_xor_si256(_mm512_castsi512_si256(v),
                                       _mm512_extracti64x4_epi64(v, 1));
    return gf64_reduce(_mm_xor_si128(_mm256_castsi256_si128(w),
                                     _mm256_extracti128_si256(w, 1)));
}

} // namespace velmoran::internal::vpclmul
