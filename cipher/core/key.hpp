// A key as the rounds take it.
#pragma once

#include <cstdint>

#include "core/bytes.hpp"

namespace velmoran::internal {

// Key as eight little-endian words K0..K7.
struct Key {
    uint32_t k[8];
};

inline Key load_key(const void *key) {
    const auto *p = static_cast<const unsigned char *>(key);
    Key out;
    for (int i = 0; i < 8; ++i)
        out.k[i] = load32(p + 4 * i);
    return out;
}

} // namespace velmoran::internal
