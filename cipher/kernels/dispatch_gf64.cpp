// Picks the GF(2^64) kernel for each call, as dispatch.cpp picks the bulk
// kernel: PCLMULQDQ where the CPU has it.
#include "core/build_config.hpp"
#include "kernels/gf64.hpp"

namespace velmoran::internal {

#if VELMORAN_SIMD
bool pclmul::supported() { return __builtin_cpu_supports("pclmul"); }
#endif

uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n) {
#if VELMORAN_SIMD
    if (pclmul::supported())
        return pclmul::gf64_dot(h, x, n);
#endif
    return portable::gf64_dot(h, x, n);
}

const char *gf64_kernel_name() {
#if VELMORAN_SIMD
    if (pclmul::supported())
        return "pclmul";
#endif
    return "portable";
}

} // namespace velmoran::internal
