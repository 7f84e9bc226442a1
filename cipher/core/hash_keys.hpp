// The hash step's key generation on words: the four keys of a step from
// the chaining value H and the message block M, through the part shift A
// and the byte transposition P.
#pragma once

#include <cstdint>

#include "core/table_rounds.hpp"

namespace velmoran::internal {

// Keys are generated on the four 64-bit parts y1..y4 of a 256-bit value
// (y1 least significant; part r holds words 2r and 2r+1).
struct Parts {
    uint64_t y[4];
};

inline Parts to_parts(const uint32_t w[8]) {
    Parts p;
    for (int r = 0; r < 4; ++r)
        p.y[r] = uint64_t(w[2 * r]) | uint64_t(w[2 * r + 1]) << 32;
    return p;
}

inline Parts operator^(const Parts &a, const Parts &b) {
    return {
        {a.y[0] ^ b.y[0], a.y[1] ^ b.y[1], a.y[2] ^ b.y[2], a.y[3] ^ b.y[3]}};
}

// A: parts y1..y4 become y2, y3, y4, y1 xor y2.
inline Parts shift_parts(const Parts &p) {
    return {{p.y[1], p.y[2], p.y[3], p.y[0] ^ p.y[1]}};
}

// P: key byte r + 4c is input byte 8r + c (r 0..3, c 0..7), so key word c
// gathers byte c of each part: a 4x8 byte transpose, done as two rounds of
// masked swaps (bytes within pairs of parts, then 16-bit units).
inline void transpose(const Parts &p, Key &out) {
    uint64_t r0 = p.y[0], r1 = p.y[1], r2 = p.y[2], r3 = p.y[3];
    constexpr uint64_t kBytes = 0x00ff00ff00ff00ffu,
                       kUnits = 0x0000ffff0000ffffu;
    uint64_t t = ((r0 >> 8) ^ r1) & kBytes;
    r1 ^= t;
    r0 ^= t << 8;
    t = ((r2 >> 8) ^ r3) & kBytes;
    r3 ^= t;
    r2 ^= t << 8;
    t = ((r0 >> 16) ^ r2) & kUnits;
    r2 ^= t;
    r0 ^= t << 16;
    t = ((r1 >> 16) ^ r3) & kUnits;
    r3 ^= t;
    r1 ^= t << 16;
    // r_c now holds key word c in its low half and word c + 4 in its high.
    const uint64_t cols[4] = {r0, r1, r2, r3};
    for (int c = 0; c < 4; ++c) {
        out.k[c] = static_cast<uint32_t>(cols[c]);
        out.k[c + 4] = static_cast<uint32_t>(cols[c] >> 32);
    }
}

// Key j is P(A^j(H) xor A^(2j)(M)), with the constant C3 added to A^2(H)
// for the third key and carried on into the fourth.
inline void step_keys(const uint32_t h[8], const uint32_t m[8],
                      Key (&keys)[4]) {
    constexpr Parts c3 = {{kC3[0], kC3[1], kC3[2], kC3[3]}};
    Parts u = to_parts(h), v = to_parts(m);
    transpose(u ^ v, keys[0]);
    for (int j = 1; j < 4; ++j) {
        u = shift_parts(u);
        if (j == 2)
            u = u ^ c3;
        v = shift_parts(shift_parts(v));
        transpose(u ^ v, keys[j]);
    }
}

} // namespace velmoran::internal
