// The hash's two sums beside the chaining value, as eight words each (word 0
// least significant): the checksum, every message block added modulo
// 2^256, and the message length in bits.
#pragma once

#include <cstddef>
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

// sum += the n 32-byte blocks, modulo 2^256, each word position summed
// as a 64-bit column and carried into sum once per 2^31 blocks (so that no
// column overflows): far fewer carries than add_to_checksum per block,
// for callers that take many blocks at once.
inline void add_blocks_to_checksum(uint32_t sum[8], const unsigned char *blocks,
                                   std::size_t n) {
    while (n > 0) {
        const std::size_t run =
            n < (std::size_t(1) << 31) ? n : std::size_t(1) << 31;
        uint64_t columns[8] = {};
        for (std::size_t b = 0; b < run; ++b)
            for (int k = 0; k < 8; ++k)
                columns[k] += load32(blocks + 32 * b + 4 * k);
        uint64_t carry = 0;
        for (int k = 0; k < 8; ++k) {
            const uint64_t t =
                uint64_t(sum[k]) + (columns[k] & 0xffffffffu) + carry;
            sum[k] = static_cast<uint32_t>(t);
            carry = (t >> 32) + (columns[k] >> 32);
        }
        blocks += 32 * run;
        n -= run;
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
