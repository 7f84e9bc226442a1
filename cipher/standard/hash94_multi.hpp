// velmoran_hash94_multi_update with the multi-buffer kernel named, for the
// tests, the constant-time probe and the benchmark, which run each kernel
// the CPU has.
#pragma once

#include <cstddef>

#include "kernels/registry.hpp"
#include "velmoran.h"

namespace velmoran::internal {

// As velmoran_hash94_multi_update, every set's group stepped side by side
// on `kernel` whatever its size; a null kernel is the public call's choice,
// the registry's kernel for the set where the group is large enough for it.
int hash94_multi_update(velmoran_hash94 *const *h, const void *const *data,
                        std::size_t count, std::size_t len,
                        const MultiHashKernel *kernel);

} // namespace velmoran::internal
