// The hash's two sums beside the chaining value, as eight words each (word 0
// least significant): the checksum, every message block added modulo
// 2^256, and the message length in bits.
#pragma once

#include <cstdint>

#include "core/bytes.hpp"

namespace velmoran::internal {

// sum += the 32-byte block, modulo 2^256.
inline void add_to_checksum(uint32_t sum[8], const unsigned char *block) {
    uint32_t carry = 0;
    for (int k = 0; k < 8; ++k) {
        const uint64_t t = uint64_t(sum[k]) + load32(block + 4 * k) + carry;
        sum[k] = static_cast<uint32_t>(t);
        carry = static_cast<uint32_t>(t >> 32);
    }
}

// count += 8 * bytes, modulo 2^256: any byte count, however large, in one
// call.
inline void add_bit_count(uint32_t count[8], uint64_t bytes) {
    const uint32_t add[3] = {static_cast<uint32_t>(bytes << 3),
                             static_cast<uint32_t>(bytes >> 29),
                             static_cast<uint32_t>(bytes >> 61)};
    uint64_t carry = 0;
    for (int k = 0; k < 8; ++k) {
        const uint64_t t = uint64_t(count[k]) + (k < 3 ? add[k] : 0) + carry;
        count[k] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
}

} // namespace velmoran::internal
