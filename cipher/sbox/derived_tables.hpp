// The tables of a set, each derived from its rows at compile time: the
// expanded byte tables, the bit-sliced kernel's circuit indices, the packed
// rows of the table-free rounds, and the rotated and wide word tables of the
// public-data hash.
#pragma once

#include <cstdint>

#include "sbox/set.hpp"

namespace velmoran::internal {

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

// Output bit o of a row as four truth tables g_h over (in0, in1), one per
// h = in2 + 2 in3 (bit l of g_h is the output at in0 = l & 1, in1 = l >> 1).
// By Shannon expansion over in2 and in3 with XOR, the output is
//   g0 ^ in2 (g0 ^ g1) ^ in3 ((g0 ^ g2) ^ in2 (g0 ^ g1 ^ g2 ^ g3)),
// and the four tables stored, in this order, are g0, g0 ^ g1, g0 ^ g2 and
// g0 ^ g1 ^ g2 ^ g3.
struct SlicedCircuit {
    unsigned char g[8][4][4];
};

constexpr SlicedCircuit sliced_circuit(const unsigned char (&rows)[8][16]) {
    SlicedCircuit c{};
    for (int row = 0; row < 8; ++row)
        for (int o = 0; o < 4; ++o) {
            int g[4] = {};
            for (int h = 0; h < 4; ++h)
                for (int l = 0; l < 4; ++l)
                    g[h] |= ((rows[row][4 * h + l] >> o) & 1) << l;
            c.g[row][o][0] = static_cast<unsigned char>(g[0]);
            c.g[row][o][1] = static_cast<unsigned char>(g[0] ^ g[1]);
            c.g[row][o][2] = static_cast<unsigned char>(g[0] ^ g[2]);
            c.g[row][o][3] =
                static_cast<unsigned char>(g[0] ^ g[1] ^ g[2] ^ g[3]);
        }
    return c;
}

struct PackedRows {
    uint64_t r[8];
};

constexpr PackedRows pack(const unsigned char (&rows)[8][16]) {
    PackedRows p{};
    for (int m = 0; m < 8; ++m)
        for (int i = 0; i < 16; ++i)
            p.r[m] |= uint64_t(rows[row_of_nibble(m)][i]) << (4 * i);
    return p;
}

// The round function as four word lookups: table i maps byte i of the
// round's word to its substitution moved to byte i and rotated by 11, so
// f(x) is the XOR of the four lookups. Only the public-data hash kernel
// reads these; their index depends on the data.
struct RotatedTables {
    uint32_t t[4][256];
};

constexpr RotatedTables rotate(const ExpandedTables &e) {
    RotatedTables r{};
    for (int i = 0; i < 4; ++i)
        for (int v = 0; v < 256; ++v) {
            const uint32_t y = uint32_t(e.t[3 - i][v]) << (8 * i);
            r.t[i][v] = y << 11 | y >> 21;
        }
    return r;
}

// The round function as three word lookups: tables of nibbles 0-2 and 3-5
// of the round's word (4096 entries each) and of byte 3 (256), one after
// the other, each entry the substitution of its nibbles moved to their
// place and rotated by 11, so f(x) = t[x & 0xfff] ^ t[kWideMid + (x >> 12 &
// 0xfff)] ^ t[kWideTop + (x >> 24)]. One lookup fewer a round than the
// rotated tables, for 33 KiB a set; like them, read only by the public-data
// hash.
struct WideTables {
    uint32_t t[kWideWords];
};

constexpr WideTables widen(const unsigned char (&rows)[8][16]) {
    // The table at `at` takes nibbles first.. of the word from its index.
    WideTables w{};
    const auto fill = [&rows, &w](int at, int first, int count) {
        for (uint32_t x = 0; x < (1u << (4 * count)); ++x) {
            uint32_t y = 0;
            for (int n = first; n < first + count; ++n)
                y |= uint32_t(
                         rows[row_of_nibble(n)][(x >> (4 * (n - first))) & 15])
                     << (4 * n);
            w.t[at + x] = y << 11 | y >> 21;
        }
    };
    fill(0, 0, 3);
    fill(kWideMid, 3, 3);
    fill(kWideTop, 6, 2);
    return w;
}

} // namespace velmoran::internal
