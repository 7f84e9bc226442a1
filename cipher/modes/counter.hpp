// The gamma (counter) modes as a byte stream: gamma block i is the
// encryption of counter block i, which the Counter policy makes
// (counter_steps.hpp), and the stream is the data XOR the gamma. The
// counter blocks of a run are known before any is encrypted, so whole
// blocks go through bulk calls; a stream split at any byte goes on with the
// unused rest of the current gamma block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "modes/chunk.hpp"
#include "modes/sections.hpp"

namespace velmoran::internal {

struct CounterStream {
    unsigned char *ctr;   // where the counter goes on
    unsigned char *gamma; // the current gamma block
    uint32_t &pos;        // its bytes used, 0 to 7
};

template <class Counter, class Cipher, class Sections>
void counter_crypt(Cipher &c, CounterStream s, Sections sections,
                   const unsigned char *src, unsigned char *dst,
                   std::size_t len) {
    static_assert(kChunkBlocks <= Counter::kMaxBlocks);
    constexpr bool kAppends = requires(unsigned char *at) {
        sections.append(c, at);
    };
    GammaBuffer buf;
    while (len > 0) {
        if (s.pos == 0 && len >= 8) {
            sections.open(c, s.ctr);
            std::size_t n = len / 8 < kChunkBlocks ? len / 8 : kChunkBlocks;
            if (n > sections.room())
                n = sections.room();
            sections.take(n);
            // Blocks the sections want encrypted with this run's (CTR-ACPKM's
            // next key), after its gamma.
            std::size_t extra = 0;
            if constexpr (kAppends)
                extra = sections.append(c, buf.bytes + 8 * n);
            unsigned char *gamma = buf.take(n + extra);
            Counter::fill(s.ctr, gamma, n);
            // A cipher whose gamma needs a last pass (Magma's byte
            // reversal) may fold it into the XOR.
            if constexpr (requires { c.encrypt_xor(gamma, src, dst, n, 0); }) {
                c.encrypt_xor(gamma, src, dst, n, extra);
            } else {
                c.encrypt(gamma, gamma, n + extra);
                xor_bytes(dst, src, gamma, 8 * n);
            }
            if constexpr (kAppends)
                if (extra > 0)
                    sections.close(c, gamma + 8 * n);
            src += 8 * n;
            dst += 8 * n;
            len -= 8 * n;
            continue;
        }
        if (s.pos == 0) {
            sections.open(c, s.ctr);
            sections.take(1);
            Counter::fill(s.ctr, s.gamma, 1);
            c.encrypt(s.gamma, s.gamma, 1);
        }
        *dst++ = static_cast<unsigned char>(*src++ ^ s.gamma[s.pos]);
        s.pos = (s.pos + 1) & 7;
        --len;
    }
}

} // namespace velmoran::internal
