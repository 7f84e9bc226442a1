// Picks the multi-buffer hash kernel for each call, as kernel_dispatch.cpp
// does for the others: __builtin_cpu_supports on every call, no state of
// our own. The portable fallback steps the messages one after another.
#include <cstdint>

#include "kernels/kernels.hpp"
#include "kernels/multi_hash.hpp"

namespace velmoran::internal {

namespace {

enum class MultiKernel { portable, avx2, avx512 };

MultiKernel multi_kernel() {
#if VELMORAN_SIMD
    if (avx512::supported())
        return MultiKernel::avx512;
    if (avx2::supported())
        return MultiKernel::avx2;
#endif
    return MultiKernel::portable;
}

} // namespace

void portable::hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                                 const unsigned char *const *blocks,
                                 std::size_t count, std::size_t n) {
    for (std::size_t i = 0; i < count && i < kMultiMessages; ++i)
        portable::hash_blocks(s, h[i], blocks[i], n);
}

void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n) {
    switch (multi_kernel()) {
#if VELMORAN_SIMD
    case MultiKernel::avx512:
        return avx512::hash_blocks_multi(s, h, blocks, count, n);
    case MultiKernel::avx2:
        return avx2::hash_blocks_multi(s, h, blocks, count, n);
#endif
    default: return portable::hash_blocks_multi(s, h, blocks, count, n);
    }
}

std::size_t multi_hash_minimum() {
    switch (multi_kernel()) {
    case MultiKernel::avx512: return 2;
    case MultiKernel::avx2: return 4;
    default: return SIZE_MAX;
    }
}

const char *multi_hash_kernel_name() {
    switch (multi_kernel()) {
    case MultiKernel::avx512: return "avx512";
    case MultiKernel::avx2: return "avx2";
    default: return "portable";
    }
}

} // namespace velmoran::internal
