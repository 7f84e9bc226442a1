// What this CPU offers the kernels: the instruction sets they need and the
// size of the first-level data cache. The registry (registry.hpp) is the
// only reader; nothing else asks the CPU.
#pragma once

#include <cstddef>

namespace velmoran::internal {

// Instruction sets, as bits of cpu_features().
enum CpuFeature : unsigned {
    kCpuAvx2 = 1u << 0,
    kCpuBmi1 = 1u << 1,
    // AVX-512 F, BW, VL and VBMI, which every AVX-512 kernel takes together.
    kCpuAvx512 = 1u << 2,
    // PCLMULQDQ, carry-less multiplication.
    kCpuPclmul = 1u << 3,
    // VPCLMULQDQ, carry-less multiplication on 256- and 512-bit registers.
    kCpuVpclmul = 1u << 4,
    // SSSE3, for pshufb.
    kCpuSsse3 = 1u << 5,
};

// The features of the CPU this runs on. It reads the feature words that
// libgcc's constructor fills in before the library's code runs, so the
// library keeps no state of its own; the reads are a few loads, small
// beside any kernel call.
unsigned cpu_features();

// The first-level data cache in bytes; 0 where the C library cannot tell.
std::size_t l1d_cache_bytes();

#ifdef VELMORAN_CPU_LIMIT
// For tests only, in the internal static library alone (the shared library
// has no such hook): cpu_features() reports at most the features in mask
// from now on, so the registry picks what it would pick on such a CPU.
// ~0u lifts the limit.
void limit_cpu_features(unsigned mask);
#endif

} // namespace velmoran::internal
