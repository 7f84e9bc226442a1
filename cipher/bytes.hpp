// Byte-range helpers for the modes' bulk paths.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmoran {

inline void copy_bytes(unsigned char *dst, const unsigned char *src,
                       std::size_t n) {
    __builtin_memcpy(dst, src, n);
}

// dst = a ^ b over n bytes, eight at a time where it can (XOR is bytewise,
// so the host's byte order does not matter); dst may be a or b.
inline void xor_bytes(unsigned char *dst, const unsigned char *a,
                      const unsigned char *b, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        __builtin_memcpy(&x, a + i, 8);
        __builtin_memcpy(&y, b + i, 8);
        x ^= y;
        __builtin_memcpy(dst + i, &x, 8);
    }
    for (; i < n; ++i)
        dst[i] = static_cast<unsigned char>(a[i] ^ b[i]);
}

// dst ^= src over n bytes.
inline void xor_bytes(unsigned char *dst, const unsigned char *src,
                      std::size_t n) {
    xor_bytes(dst, dst, src, n);
}

// Zeroes n bytes in a way the compiler keeps: for copies of keys.
inline void wipe_bytes(void *p, std::size_t n) {
    volatile unsigned char *v = static_cast<volatile unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = 0;
}

} // namespace velmoran
