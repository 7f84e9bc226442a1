// Integers in the package's byte strings: little-endian whatever the host,
// as the library's hash context and the package's state strings hold them.
#pragma once

#include <cstdint>

namespace kapril {

inline uint32_t load32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void store32(unsigned char *p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint64_t load64(const unsigned char *p) {
    return load32(p) | static_cast<uint64_t>(load32(p + 4)) << 32;
}

inline void store64(unsigned char *p, uint64_t v) {
    store32(p, static_cast<uint32_t>(v));
    store32(p + 4, static_cast<uint32_t>(v >> 32));
}

} // namespace kapril
