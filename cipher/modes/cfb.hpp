// CFB byte stream with 64-bit feedback and a register of z blocks (z = 1:
// the usual CFB). Block i's gamma is the encryption of the register's
// oldest block, and its ciphertext goes in at the register's end.
//
// Mid-block state: cur holds the current gamma block with its used bytes
// replaced by ciphertext, and pos counts them, so a stream may be split at
// any byte; once the block is whole, cur is that ciphertext block and goes
// into the register. With z = 1, cur is the register itself (the legacy
// layout: at a block boundary the register is the last ciphertext block).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "modes/chunk.hpp"
#include "modes/sections.hpp"

namespace velmoran::internal {

struct CfbStream {
    unsigned char *reg; // z blocks, oldest first
    std::size_t z;
    unsigned char *cur; // reg when z = 1
    uint32_t &pos;      // 0 to 7
};

namespace cfb_detail {

// The gamma of the next block into cur. Encryption runs serially (each
// gamma waits for the ciphertext before it); decryption's single blocks
// take the bulk kernel, so the whole call stays on it.
template <bool Decrypt, class Cipher, class Sections>
void next_gamma(Cipher &c, CfbStream &s, Sections &sections) {
    sections.open(c, s.reg);
    sections.take(1);
    if (Decrypt)
        c.encrypt(s.reg, s.cur, 1);
    else
        c.encrypt_serial(s.reg, s.cur);
}

// cur, now a whole ciphertext block, into the register.
inline void push(CfbStream &s) {
    if (s.z > 1) {
        move_bytes(s.reg, s.reg + 8, 8 * (s.z - 1));
        copy_bytes(s.reg + 8 * (s.z - 1), s.cur, 8);
    }
}

template <bool Decrypt, class Cipher, class Sections>
void bytes(Cipher &c, CfbStream &s, Sections &sections,
           const unsigned char *&src, unsigned char *&dst, std::size_t n) {
    for (; n > 0; --n) {
        if (s.pos == 0)
            next_gamma<Decrypt>(c, s, sections);
        const unsigned char in = *src++;
        const auto o = static_cast<unsigned char>(in ^ s.cur[s.pos]);
        *dst++ = o;
        s.cur[s.pos] = Decrypt ? in : o;
        s.pos = (s.pos + 1) & 7;
        if (s.pos == 0)
            push(s);
    }
}

// Whole blocks from a block boundary, one gamma at a time.
template <class Cipher, class Sections>
void encrypt_blocks(Cipher &c, CfbStream &s, Sections &sections,
                    const unsigned char *src, unsigned char *dst,
                    std::size_t blocks) {
    for (; blocks > 0; --blocks, src += 8, dst += 8) {
        next_gamma<false>(c, s, sections);
        xor_bytes(s.cur, src, 8);
        copy_bytes(dst, s.cur, 8);
        push(s);
    }
}

// Whole blocks from a block boundary: the gamma inputs are the register and
// the ciphertext, all known, so they go through bulk calls; the chain
// buffer is the register followed by the ciphertext.
template <class Cipher, class Sections>
void decrypt_blocks(Cipher &c, CfbStream &s, Sections &sections,
                    const unsigned char *src, unsigned char *dst,
                    std::size_t blocks) {
    ChainBuffer buf;
    GammaBuffer gamma_buf;
    while (blocks > 0) {
        sections.open(c, s.reg);
        std::size_t n = blocks < kChunkBlocks ? blocks : kChunkBlocks;
        if (n > sections.room())
            n = sections.room();
        sections.take(n);
        buf.start(s.reg, s.z, src, n);
        unsigned char *gamma = gamma_buf.take(n);
        c.encrypt(buf.bytes, gamma, n);
        xor_bytes(dst, buf.bytes + 8 * s.z, gamma, 8 * n);
        buf.finish(s.reg, s.z, n);
        blocks -= n;
        src += 8 * n;
        dst += 8 * n;
    }
}

} // namespace cfb_detail

// len bytes of the stream from src to dst (src may equal dst).
template <bool Decrypt, class Cipher, class Sections>
void cfb_crypt(Cipher &c, CfbStream s, Sections sections,
               const unsigned char *src, unsigned char *dst, std::size_t len) {
    const std::size_t head = s.pos == 0 ? 0 : 8 - s.pos;
    const std::size_t first = len < head ? len : head;
    cfb_detail::bytes<Decrypt>(c, s, sections, src, dst, first);
    len -= first;
    if (const std::size_t blocks = len / 8; blocks > 0) {
        if (Decrypt)
            cfb_detail::decrypt_blocks(c, s, sections, src, dst, blocks);
        else
            cfb_detail::encrypt_blocks(c, s, sections, src, dst, blocks);
        src += 8 * blocks;
        dst += 8 * blocks;
        len -= 8 * blocks;
    }
    cfb_detail::bytes<Decrypt>(c, s, sections, src, dst, len);
}

} // namespace velmoran::internal
