// The GOST round of the AVX-512 kernels on words in 32-bit lanes: one
// register holds one word of 16 blocks, the key addition is a 32-bit add and
// the rotation by 11 a vprold. The substitution is two vpermb lookups per
// register: the index byte is a nibble of the sum with its byte position in
// bits 4-5, so one 64-byte table holds the four rows that serve the low
// nibbles (and another the four for the high ones). vpermb reads its table
// from a register, so no memory address depends on the key or the data, and
// nothing branches on them.
//
// Include this only from files built with the AVX-512 flags
// (word_lanes.cpp, multi_hash.cpp, avx512/hash_step.cpp).
// Everything here is in an anonymous namespace, so each such file compiles its
// own copy with its own flags: an inline function shared with files built
// otherwise could be the copy the linker keeps for all of them.
#pragma once

#include "kernels/avx512/intrinsics.hpp"

#include "sbox/set.hpp"

namespace velmoran::internal::avx512 {

namespace {

using Zmm = __m512i;

// vpternlogd truth tables on (A, B, C): (A & B) | C.
constexpr int kAndOr = 0xea;

// The round's constants: the two lookup tables, the nibble mask and the
// position tag of each byte of a word.
struct RoundTables {
    Zmm low, high, nibble, tag;
};

// Entry 16m + i of low substitutes nibble i in the low half of byte m of the
// round's word, high likewise the high half (shifted into place): byte m's
// low nibble goes through S(2m+1), stored as row 7-2m, its high nibble
// through S(2m+2), row 6-2m.
RoundTables derive_tables(const Sbox &s) {
    alignas(64) unsigned char low[64], high[64];
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 16; ++i) {
            low[16 * m + i] = s.rows[row_of_nibble(2 * m)][i];
            high[16 * m + i] = static_cast<unsigned char>(
                s.rows[row_of_nibble(2 * m + 1)][i] << 4);
        }
    return {_mm512_load_si512(low), _mm512_load_si512(high),
            _mm512_set1_epi8(0x0f), _mm512_set1_epi32(0x30201000)};
}

// vpternlogd truth table on (A, B, C): A ^ B ^ C.
constexpr int kXor3 = 0x96;

// One round in every lane: b ^ f(a + k). The two lookups fill disjoint
// bits, so each is rotated on its own and both fold into b with one
// three-way XOR: one instruction fewer on the chain than OR, rotate, XOR.
inline Zmm round(Zmm a, Zmm b, Zmm k, const RoundTables &t) {
    const Zmm x = _mm512_add_epi32(a, k);
    const Zmm low_index = _mm512_ternarylogic_epi32(x, t.nibble, t.tag, kAndOr);
    const Zmm high_index = _mm512_ternarylogic_epi32(_mm512_srli_epi32(x, 4),
                                                     t.nibble, t.tag, kAndOr);
    const Zmm low = _mm512_permutexvar_epi8(low_index, t.low);
    const Zmm high = _mm512_permutexvar_epi8(high_index, t.high);
    return _mm512_ternarylogic_epi32(b, _mm512_rol_epi32(low, 11),
                                     _mm512_rol_epi32(high, 11), kXor3);
}

} // namespace

} // namespace velmoran::internal::avx512
