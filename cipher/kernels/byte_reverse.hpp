// Magma's byte reversal on vector registers: each 8-byte block reversed,
// then XORed with a mask block (none: mask null), from in to out (in may
// equal out, mask may equal either).
#pragma once

#include <cstddef>

#include "core/build_config.hpp"

namespace velmoran::internal {

#if VELMORAN_SIMD
// Four blocks per vpshufb. Call only when avx2::supported().
namespace avx2 {
void reverse_blocks_xor(const unsigned char *in, const unsigned char *mask,
                        unsigned char *out, std::size_t n);
} // namespace avx2
#endif

} // namespace velmoran::internal
