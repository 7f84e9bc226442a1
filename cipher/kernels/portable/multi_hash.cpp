// The portable multi-buffer kernel: the messages one after another through
// the portable hash step, for the CPUs without a vector one.
#include "kernels/kernels.hpp"
#include "kernels/multi_hash.hpp"

namespace velmoran::internal::portable {

void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n) {
    for (std::size_t i = 0; i < count && i < kMultiMessages; ++i)
        hash_blocks(s, h[i], blocks[i], n);
}

} // namespace velmoran::internal::portable
