// An S-box set as the kernels take it: its stored rows, its four expanded
// byte tables, the bit-sliced kernel's circuit indices, the rows packed
// for the table-free scalar rounds and its four rotated word tables. The C
// interface names it velmoran_sbox and keeps it opaque; every set lives in
// static storage (standard_sets.cpp), its tables derived from its rows at
// compile time (derived_tables.hpp).
#pragma once

#include <cstdint>

#include "sbox/standard_sets.hpp"

namespace velmoran::internal {
// The wide tables' layout: the table of nibbles 0-2, then of nibbles 3-5
// at kWideMid, then of byte 3 at kWideTop (derived_tables.hpp).
constexpr int kWideMid = 4096, kWideTop = 2 * 4096, kWideWords = kWideTop + 256;
} // namespace velmoran::internal

struct velmoran_sbox {
    const unsigned char (*rows)[16];      // eight rows, S8 first
    const unsigned char (*expanded)[256]; // four tables, T0 first
    // Per stored row and output bit, four truth tables over (in0, in1) as
    // indices: see sliced_circuit.
    const unsigned char (*circuit)[4][4];
    // Row S(m+1) at index m, entry i in bits 4i..4i+3.
    const uint64_t *packed;
    const uint32_t (*rotated)[256]; // four tables, byte 0 first
    const uint32_t *wide;           // kWideWords words: see WideTables
};

namespace velmoran::internal {

using Sbox = velmoran_sbox;

// The stored row that substitutes nibble n of a word (0 the lowest): the
// rows are stored S8 first, so S(n + 1) is row 7 - n. Internal linkage,
// so the files built with vector flags each keep their own copy.
static constexpr int row_of_nibble(int n) { return 7 - n; }

// The sets in the order of kSboxSetRows. The built-in one, first, runs on
// the library's own rows and expanded tables, which the legacy functions
// use.
extern const Sbox kSboxSets[kSboxSetCount];

inline const Sbox &builtin_sbox() { return kSboxSets[0]; }

} // namespace velmoran::internal
