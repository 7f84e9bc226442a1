// The hash's absorption of whole message blocks and its closing steps, for
// every hash context: whole blocks go into the checksum and the chaining
// value in runs of kRunBlocks, so the checksum pass and the step pass over
// a run share the cache.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "core/hash_sums.hpp"
#include "kernels/registry.hpp"

namespace velmoran::internal {

constexpr std::size_t kRunBlocks = 256;

// n whole blocks (32 bytes each) into the checksum and the chain, on the
// hash step kernel the caller took from the registry for the call.
inline void absorb_blocks(const Sbox &s, const HashKernel &steps,
                          uint32_t checksum[8], uint32_t chain[8],
                          const unsigned char *blocks, std::size_t n) {
    while (n > 0) {
        const std::size_t run = n < kRunBlocks ? n : kRunBlocks;
        for (std::size_t i = 0; i < run; ++i)
            add_to_checksum(checksum, blocks + 32 * i);
        steps.fn(s, chain, blocks, run);
        blocks += 32 * run;
        n -= run;
    }
}

// The last two steps: the length block, then the checksum block.
inline void hash_length_and_checksum(const Sbox &s, uint32_t chain[8],
                                     const uint32_t bitcount[8],
                                     const uint32_t checksum[8]) {
    unsigned char tail[64];
    for (int i = 0; i < 8; ++i) {
        store32(tail + 4 * i, bitcount[i]);
        store32(tail + 32 + 4 * i, checksum[i]);
    }
    hash_blocks(s, chain, tail, 2);
    wipe(tail, sizeof tail);
}

} // namespace velmoran::internal
