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

// OMAC1 (CMAC; the GOST R 34.13 MAC) over a 64-bit block cipher: each
// block but the last goes into the state through the cipher's serial call,
// state = E(state ^ block). At final, R = E(0) and K1, K2 are R doubled
// once and twice (the 8 bytes read big-endian, shifted left, 0x1b added
// when the top bit falls out); a whole last block takes K1, a partial one
// (or none) is padded with 80 00 .. and takes K2. Every step is
// constant-time: the doubling masks instead of branching.
template <class Cipher> struct OmacStep {
    const Cipher &c;

    void operator()(unsigned char *state, const unsigned char *block) const {
        xor_bytes(state, block, 8);
        c.encrypt_serial(state, state);
    }
};

inline uint64_t omac_double(uint64_t r) {
    return r << 1 ^ (0x1bu & (0 - (r >> 63)));
}

// The MAC of the stream into m.state (all 8 bytes).
template <class Cipher> void omac_final(const Cipher &c, MacStream m) {
    unsigned char k[8] = {};
    c.encrypt_serial(k, k);
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i)
        r = r << 8 | k[i];
    r = omac_double(r);
    if (m.pendinglen < 8) {
        r = omac_double(r);
        m.pending[m.pendinglen] = 0x80;
        for (uint32_t i = m.pendinglen + 1; i < 8; ++i)
            m.pending[i] = 0;
    }
    for (int i = 7; i >= 0; --i, r >>= 8)
        k[i] = static_cast<unsigned char>(r);
    xor_bytes(m.pending, k, 8);
    OmacStep<Cipher>{c}(m.state, m.pending);
    wipe(k, sizeof k);
}

} // namespace velmoran::internal
