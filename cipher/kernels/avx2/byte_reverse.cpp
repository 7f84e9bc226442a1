// Magma's byte reversal by vpshufb, four blocks a register; the last
// blocks one at a time. Only intrinsics and builtins here: an inline
// function shared with files built without AVX2 could be the copy the
// linker keeps.
#include <immintrin.h>

#include "kernels/magma_kernels.hpp"

namespace velmoran::internal::avx2 {

void reverse_blocks_xor(const unsigned char *in, const unsigned char *mask,
                        unsigned char *out, std::size_t n) {
    const __m256i order =
        _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                         7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256i x = _mm256_shuffle_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 8 * i)),
            order);
        if (mask != nullptr)
            x = _mm256_xor_si256(
                x, _mm256_loadu_si256(
                       reinterpret_cast<const __m256i *>(mask + 8 * i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * i), x);
    }
    for (; i < n; ++i) {
        unsigned long long x, m = 0;
        __builtin_memcpy(&x, in + 8 * i, 8);
        if (mask != nullptr)
            __builtin_memcpy(&m, mask + 8 * i, 8);
        x = __builtin_bswap64(x) ^ m;
        __builtin_memcpy(out + 8 * i, &x, 8);
    }
}

} // namespace velmoran::internal::avx2
