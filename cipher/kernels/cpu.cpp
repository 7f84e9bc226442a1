// The one place that asks the CPU what it has.
#include "kernels/cpu.hpp"

#include <unistd.h>

namespace velmoran::internal {

namespace {

#ifdef VELMORAN_CPU_LIMIT
// Set only by tests, before the calls they make.
unsigned feature_limit = ~0u;
#else
constexpr unsigned feature_limit = ~0u;
#endif

// Stays 0 on other architectures, so no feature is ever reported there.
unsigned detect() {
    unsigned f = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        f |= kCpuAvx2;
    if (__builtin_cpu_supports("bmi"))
        f |= kCpuBmi1;
    // All four or no bit: a CPU with F but without VBMI, say, lacks the vpermb that the rounds
    // use.
    if (__builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512vbmi"))
        f |= kCpuAvx512;
    if (__builtin_cpu_supports("pclmul"))
        f |= kCpuPclmul;
    // Says nothing of AVX-512: a kernel on 512-bit registers has to test kCpuAvx512 as well.
    if (__builtin_cpu_supports("vpclmulqdq"))
        f |= kCpuVpclmul;
    if (__builtin_cpu_supports("ssse3"))
        f |= kCpuSsse3;
#endif
    return f;
}

} // namespace

// The mask can only clear bits, never claim a feature the CPU lacks.
unsigned cpu_features() { return detect() & feature_limit; }

std::size_t l1d_cache_bytes() {
#ifdef _SC_LEVEL1_DCACHE_SIZE
    const long size = sysconf(_SC_LEVEL1_DCACHE_SIZE);
    // sysconf gives -1 on failure, which the cast alone would turn into an enormous cache size.
    return size > 0 ? static_cast<std::size_t>(size) : 0;
#else
    return 0;
#endif
}

#ifdef VELMORAN_CPU_LIMIT
// Replaces the previous limit, so a later call can widen it again.
void limit_cpu_features(unsigned mask) { feature_limit = mask; }
#endif

} // namespace velmoran::internal
