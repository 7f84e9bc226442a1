// Byte-range helpers for the modes' bulk paths, and the number of blocks
// they hand to a kernel at once (a multiple of the AVX2 kernel's 32).
#pragma once

#include <cstddef>

namespace velmoran {

constexpr std::size_t kChunkBlocks = 64;

inline void copy_bytes(unsigned char *dst, const unsigned char *src,
                       std::size_t n) {
    __builtin_memcpy(dst, src, n);
}

// dst ^= src over n bytes.
inline void xor_bytes(unsigned char *dst, const unsigned char *src,
                      std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] ^= src[i];
}

// dst = a ^ b over n bytes; dst may be a or b.
inline void xor_bytes(unsigned char *dst, const unsigned char *a,
                      const unsigned char *b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

} // namespace velmoran
