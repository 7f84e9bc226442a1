// Multiplication in GF(2^64) modulo x^64 + x^4 + x^3 + x + 1, MGM's field
// for a 64-bit block, as the sum MGM's tag takes: each 8-byte block is a
// big-endian integer whose bit i is the coefficient of x^i.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/build_config.hpp"

namespace velmoran::internal {

// The XOR over i < n of h_i times x_i, for the n blocks at h and at x, on
// the kernel the CPU runs (gf64_kernel_name()). Constant-time.
uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n);

// "pclmul" or "portable".
const char *gf64_kernel_name();

// A masked shift-and-add over all 64 bits: no branch and no address
// depends on the operands.
namespace portable {
uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n);
} // namespace portable

#if VELMORAN_SIMD
// Carry-less multiplication (PCLMULQDQ), the products summed unreduced and
// reduced once. Call only when pclmul::supported().
namespace pclmul {
bool supported();
uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n);
} // namespace pclmul
#endif

} // namespace velmoran::internal
