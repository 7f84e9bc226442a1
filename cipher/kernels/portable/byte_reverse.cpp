// Magma's byte reversal without vector flags: two blocks at a time in an
// SSE2 register (the words of each half reversed, then the bytes of each
// word swapped) where the compiler targets x86-64, the rest one at a time.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernels/magma_kernels.hpp"

namespace velmoran::internal::portable {

void reverse_blocks_xor(const unsigned char *in, const unsigned char *mask,
                        unsigned char *out, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2) {
        __m128i x =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8 * i));
        x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1b), 0x1b);
        x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
        if (mask != nullptr)
            x = _mm_xor_si128(
                x, _mm_loadu_si128(
                       reinterpret_cast<const __m128i *>(mask + 8 * i)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * i), x);
    }
#endif
    for (; i < n; ++i) {
        uint64_t x, m = 0;
        __builtin_memcpy(&x, in + 8 * i, 8);
        if (mask != nullptr)
            __builtin_memcpy(&m, mask + 8 * i, 8);
        x = __builtin_bswap64(x) ^ m;
        __builtin_memcpy(out + 8 * i, &x, 8);
    }
}

} // namespace velmoran::internal::portable
