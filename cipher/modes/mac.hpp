// The CBC-MAC family as a stream: each whole block goes into the state
// through the MAC's step, and the last block of the data, whole or not,
// waits in pending until final, which treats it by the MAC's own rule
// (zero padding for the 28147 MAC and IMIT, 80 00 .. padding and a
// derived key for OMAC). A step is a callable step(state, block) over
// 8-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "core/packed_rounds.hpp"

namespace velmoran::internal {

struct MacStream {
    unsigned char *state;   // 8 bytes
    unsigned char *pending; // 8 bytes
    uint32_t &pendinglen;   // 0 to 8
};

template <class Step>
void mac_update(MacStream m, Step &&step, const unsigned char *src,
                std::size_t len) {
    if (len == 0)
        return;
    if (m.pendinglen > 0 || len <= 8) {
        const std::size_t take =
            len < 8 - m.pendinglen ? len : 8 - m.pendinglen;
        copy_bytes(m.pending + m.pendinglen, src, take);
        m.pendinglen += static_cast<uint32_t>(take);
        src += take;
        len -= take;
        if (len == 0)
            return;
        step(m.state, m.pending);
        m.pendinglen = 0;
    }
    // Every block but the data's last goes straight from src.
    for (; len > 8; len -= 8, src += 8)
        step(m.state, src);
    copy_bytes(m.pending, src, len);
    m.pendinglen = static_cast<uint32_t>(len);
}

// The last block zero-padded, in place in pending.
inline void pad_with_zeros(MacStream m) {
    for (uint32_t i = m.pendinglen; i < 8; ++i)
        m.pending[i] = 0;
}

// The 28147 MAC's step: the state XOR the block through the first 16
// rounds of the encryption order, the halves not crossed on output.
template <class Rounds>
inline void mac_rounds_step(unsigned char *state, const unsigned char *block,
                            Rounds &&rounds) {
    uint32_t a = load32(state) ^ load32(block);
    uint32_t b = load32(state + 4) ^ load32(block + 4);
    rounds(a, b);
    store32(state, a);
    store32(state + 4, b);
}

} // namespace velmoran::internal
