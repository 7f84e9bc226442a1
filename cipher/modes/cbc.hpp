// CBC over whole blocks, with a register of z blocks (z = 1: the usual CBC;
// the register holds the last z ciphertext blocks, oldest first, and block
// i is chained to the oldest). in may equal out.
#pragma once

#include <cstddef>

#include "core/bytes.hpp"
#include "modes/chunk.hpp"

namespace velmoran::internal {

// Each block waits for the one z before it: serial calls.
template <class Cipher>
void cbc_encrypt(const Cipher &c, unsigned char *reg, std::size_t z,
                 const unsigned char *in, unsigned char *out,
                 std::size_t blocks) {
    unsigned char x[8];
    for (; blocks > 0; --blocks, in += 8, out += 8) {
        xor_bytes(x, in, reg, 8);
        c.encrypt_serial(x, out);
        move_bytes(reg, reg + 8, 8 * (z - 1));
        copy_bytes(reg + 8 * (z - 1), out, 8);
    }
    wipe(x, sizeof x);
}

// Every block's input is known: bulk calls, a chunk at a time. The chunk's
// ciphertext follows the register in one buffer, so block i of the chunk
// is chained to the buffer's block i, and the new register is the
// buffer's last z blocks.
template <class Cipher>
void cbc_decrypt(const Cipher &c, unsigned char *reg, std::size_t z,
                 const unsigned char *in, unsigned char *out,
                 std::size_t blocks) {
    ChainBuffer buf;
    while (blocks > 0) {
        const std::size_t n = blocks < kChunkBlocks ? blocks : kChunkBlocks;
        buf.start(reg, z, in, n);
        c.decrypt(buf.bytes + 8 * z, out, n);
        xor_bytes(out, buf.bytes, 8 * n);
        buf.finish(reg, z, n);
        blocks -= n;
        in += 8 * n;
        out += 8 * n;
    }
}

} // namespace velmoran::internal
