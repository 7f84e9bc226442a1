// Magma's helper kernels, each kind a list of the registry
// (registry.hpp):
// - gf64_dot: the XOR over i < n of h_i times x_i in GF(2^64) modulo
//   x^64 + x^4 + x^3 + x + 1 (MGM's field for a 64-bit block), for the n
//   8-byte blocks at h and at x, each an integer whose bit i is the
//   coefficient of x^i: x_i big-endian, h_i byte-reversed (little-endian),
//   as the kernels leave Magma's blocks. Constant-time.
// - reverse_blocks_xor: each of n 8-byte blocks from in, its bytes
//   reversed, XOR the block of mask (none: mask null) into out (in may
//   equal out, mask may equal either).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/build_config.hpp"

namespace velmoran::internal {

// Integer multiplication of every fourth bit: no branch and no address
// depends on the operands (gf64_multiply.cpp says when the time does not).
namespace portable {
uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n);
} // namespace portable

// Two blocks at a time in an SSE2 register where the compiler targets
// x86-64, else one at a time.
namespace portable {
void reverse_blocks_xor(const unsigned char *in, const unsigned char *mask,
                        unsigned char *out, std::size_t n);
} // namespace portable

#if VELMORAN_SIMD
// Carry-less multiplication (PCLMULQDQ) on two blocks per load, the
// products summed unreduced and reduced once. Needs PCLMULQDQ and SSSE3.
namespace pclmul {
uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n);
} // namespace pclmul

// Eight blocks per 512-bit VPCLMULQDQ, a masked load for the rest. Needs
// AVX-512 and VPCLMULQDQ.
namespace vpclmul {
uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n);
} // namespace vpclmul

// Four blocks per vpshufb. Needs AVX2.
namespace avx2 {
void reverse_blocks_xor(const unsigned char *in, const unsigned char *mask,
                        unsigned char *out, std::size_t n);
} // namespace avx2
#endif

} // namespace velmoran::internal
