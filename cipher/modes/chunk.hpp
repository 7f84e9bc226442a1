// How the modes cut a call for the bulk kernels, and the buffer of the
// feedback modes' decryption.
#pragma once

#include <cstddef>

#include "core/bytes.hpp"

namespace velmoran::internal {

// Blocks a mode hands to a bulk kernel at once: a multiple of every
// kernel's pass. Only the size of the mode's stack buffers depends on it;
// every piece of a call runs on the same kernel.
constexpr std::size_t kChunkBlocks = 128;

// The longest register a feedback mode has, in blocks.
constexpr std::size_t kMaxRegisterBlocks = 8;

// A register of z blocks followed by a chunk of n ciphertext blocks (kept,
// since out may be in): in CBC and CFB decryption, block i of the chunk
// depends on block i of this buffer, and the register after the chunk is
// blocks n to n + z - 1. Wiped when it goes out of scope.
struct ChainBuffer {
    unsigned char bytes[8 * (kMaxRegisterBlocks + kChunkBlocks)];
    std::size_t used = 0;

    void start(const unsigned char *reg, std::size_t z,
               const unsigned char *cipher, std::size_t n) {
        copy_bytes(bytes, reg, 8 * z);
        copy_bytes(bytes + 8 * z, cipher, 8 * n);
        if (used < 8 * (z + n))
            used = 8 * (z + n);
    }
    void finish(unsigned char *reg, std::size_t z, std::size_t n) const {
        copy_bytes(reg, bytes + 8 * n, 8 * z);
    }
    ~ChainBuffer() { wipe(bytes, used); }
};

// Blocks a counter run may carry after its gamma, through the same bulk
// call: CTR-ACPKM's next key.
constexpr std::size_t kGammaSpareBlocks = 4;

// The gamma of a run of up to kChunkBlocks blocks and its spare blocks,
// wiped (as far as it was used) when it goes out of scope.
struct GammaBuffer {
    unsigned char bytes[8 * (kChunkBlocks + kGammaSpareBlocks)];
    std::size_t used = 0;

    unsigned char *take(std::size_t n) {
        if (used < 8 * n)
            used = 8 * n;
        return bytes;
    }
    ~GammaBuffer() { wipe(bytes, used); }
};

} // namespace velmoran::internal
