// Byte helpers: word loads and stores in the library's byte order, copies,
// XORs and the wipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string.h>

namespace velmoran::internal {

// Words are stored little-endian, whatever the host: one load or store on a
// little-endian host, and a byte swap around it on a big-endian one.
inline uint32_t load32(const unsigned char *p) {
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void store32(unsigned char *p, uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    __builtin_memcpy(p, &v, 4);
}

inline uint32_t rotl32(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

inline void copy_bytes(unsigned char *dst, const unsigned char *src,
                       std::size_t n) {
    __builtin_memcpy(dst, src, n);
}

// As copy_bytes, for ranges that may overlap.
inline void move_bytes(unsigned char *dst, const unsigned char *src,
                       std::size_t n) {
    __builtin_memmove(dst, src, n);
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

// The one way the library clears memory: every buffer that held key
// material or a secret intermediate (key words, gamma blocks, registers,
// hash states of keyed data) is wiped with this before it goes out of use.
// explicit_bzero is a store the compiler may not drop as dead.
inline void wipe(void *p, std::size_t n) { explicit_bzero(p, n); }

} // namespace velmoran::internal
