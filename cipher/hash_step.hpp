// The GOST R 34.11-94 step function on eight-word values (word 0 least
// significant): H is replaced by the step of (H, M); M is left unchanged.
#pragma once

#include <cstdint>

namespace velmoran {

void hash_step(uint32_t h[8], const uint32_t m[8]);

} // namespace velmoran
