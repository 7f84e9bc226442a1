// OFB as a byte stream over a register of z blocks (GOST R 34.13: m = 64 z
// bits; z = 1 the usual OFB). Gamma block i is the encryption of the
// register's oldest block and goes in at its end, so the register's z
// blocks are z independent chains: the z gammas of a turn are one bulk
// call over the register, and they are the register of the next turn.
//
// State: reg holds the current turn's gammas (at the start, the IV), pos
// the bytes of the turn used, 0 to 8 z - 1; pos = 0 at a turn's start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"

namespace velmoran::internal {

struct OfbStream {
    unsigned char *reg; // z blocks
    std::size_t z;
    uint32_t &pos;
};

template <class Cipher>
void ofb_crypt(const Cipher &c, OfbStream s, const unsigned char *src,
               unsigned char *dst, std::size_t len) {
    const std::size_t turn = 8 * s.z;
    while (len > 0) {
        if (s.pos == 0)
            c.encrypt(s.reg, s.reg, s.z);
        const std::size_t n = len < turn - s.pos ? len : turn - s.pos;
        xor_bytes(dst, src, s.reg + s.pos, n);
        s.pos = static_cast<uint32_t>((s.pos + n) % turn);
        src += n;
        dst += n;
        len -= n;
    }
}

} // namespace velmoran::internal
