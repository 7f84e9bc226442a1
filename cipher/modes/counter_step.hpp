// The OFB counter step: both words add their constant with end-around carry
// (addition modulo 2^32 - 1, where 0xFFFFFFFF stands for itself).
#pragma once

#include <cstdint>

namespace velmoran::internal {

inline uint32_t add_end_around(uint32_t x, uint32_t c) {
    uint32_t s = x + c;
    return s + (s < c ? 1u : 0u);
}

inline uint32_t ofb_step0(uint32_t w) { return add_end_around(w, 0x01010101u); }
inline uint32_t ofb_step1(uint32_t w) { return add_end_around(w, 0x01010104u); }

} // namespace velmoran::internal
