// The counters of the gamma modes. Each is a step over the 8-byte counter
// block, and fill() writes the next n counter blocks (the blocks to be
// encrypted into gamma) and leaves the counter where the next call goes on.
//
// - LegacyOfbCounter: the legacy OFB counter; both words add their constant
//   with end-around carry (addition modulo 2^32 - 1, where 0xFFFFFFFF
//   stands for itself), and each gamma block is the encryption of the
//   counter after its step.
// - StandardCounter: the standard's gamma mode; the first word adds
//   0x01010101 modulo 2^32, the second 0x01010104 modulo 2^32 - 1, likewise
//   stepped before each block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"

namespace velmoran::internal {

inline uint32_t add_end_around(uint32_t x, uint32_t c) {
    uint32_t s = x + c;
    return s + (s < c ? 1u : 0u);
}

inline uint32_t ofb_step0(uint32_t w) { return add_end_around(w, 0x01010101u); }
inline uint32_t ofb_step1(uint32_t w) { return add_end_around(w, 0x01010104u); }

// Both steps word by word before each block, as Step0 and Step1 say.
template <uint32_t (*Step0)(uint32_t), uint32_t (*Step1)(uint32_t)>
struct WordCounter {
    static void fill(unsigned char *ctr, unsigned char *out, std::size_t n) {
        uint32_t c0 = load32(ctr), c1 = load32(ctr + 4);
        for (std::size_t i = 0; i < n; ++i) {
            c0 = Step0(c0);
            c1 = Step1(c1);
            // Both words as one value: GCC then stores the block whole.
            const uint64_t block = uint64_t(c1) << 32 | c0;
            store32(out + 8 * i, static_cast<uint32_t>(block));
            store32(out + 8 * i + 4, static_cast<uint32_t>(block >> 32));
        }
        store32(ctr, c0);
        store32(ctr + 4, c1);
    }
};

inline uint32_t add_01010101(uint32_t w) { return w + 0x01010101u; }

using LegacyOfbCounter = WordCounter<ofb_step0, ofb_step1>;
using StandardCounter = WordCounter<add_01010101, ofb_step1>;

} // namespace velmoran::internal
