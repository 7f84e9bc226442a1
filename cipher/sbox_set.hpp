// An S-box set as the kernels take it: its stored rows and its four
// expanded byte tables. The C interface names it velmoran_sbox and keeps it
// opaque; every set lives in static storage (sbox_sets.cpp).
#pragma once

#include "sbox_sets.hpp"

struct velmoran_sbox {
    const unsigned char (*rows)[16];      // eight rows, S8 first
    const unsigned char (*expanded)[256]; // four tables, T0 first
};

namespace velmoran {

using Sbox = velmoran_sbox;

// The byte tables of a set: Tj pairs stored rows 2j (high nibble) and
// 2j + 1 (low nibble), so Tj substitutes byte 3 - j of the round's word.
struct ExpandedTables {
    unsigned char t[4][256];
};

constexpr ExpandedTables expand(const unsigned char (&rows)[8][16]) {
    ExpandedTables e{};
    for (int v = 0; v < 256; ++v)
        for (int j = 0; j < 4; ++j)
            e.t[j][v] = static_cast<unsigned char>(rows[2 * j][v >> 4] << 4 |
                                                   rows[2 * j + 1][v & 15]);
    return e;
}

// The sets in the order of kSboxSetRows. The built-in one, first, runs on
// the library's own rows and expanded tables, which the legacy functions
// use.
extern const Sbox kSboxSets[kSboxSetCount];

inline const Sbox &builtin_sbox() { return kSboxSets[0]; }

} // namespace velmoran
