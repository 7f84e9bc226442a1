// Single blocks under a chosen S-box set, without tables: each nibble's
// substitution is a shift of the set's packed row by the nibble, so no
// address and no branch depends on the key or the data.
#pragma once

#include "core/table_rounds.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {

// b ^ f(x) under the packed rows p.
inline uint32_t packed_round(const uint64_t *p, uint32_t b, uint32_t x) {
    uint32_t y = 0;
    for (int m = 0; m < 8; ++m) {
        const unsigned shift = ((x >> (4 * m)) & 15) << 2;
        y |= static_cast<uint32_t>((p[m] >> shift) & 15) << (4 * m);
    }
    return b ^ rotl32(y, 11);
}

// As run_rounds in table_rounds.hpp, under set s.
inline void run_rounds(const Sbox &s, uint32_t &a, uint32_t &b, const Key &key,
                       const RoundOrder &order, int count = kRounds) {
    const uint64_t *p = s.packed;
    for (int r = 0; r < count; r += 2) {
        b = packed_round(p, b, a + key.k[order.key[r]]);
        a = packed_round(p, a, b + key.k[order.key[r + 1]]);
    }
}

// Encrypts (or decrypts) the 8 bytes at in into out (in may equal out).
inline void crypt_block(const Sbox &s, const unsigned char *in,
                        unsigned char *out, const Key &key, bool decrypt) {
    uint32_t a = load32(in), b = load32(in + 4);
    run_rounds(s, a, b, key, decrypt ? kDecryptOrder : kEncryptOrder);
    store32(out, b);
    store32(out + 4, a);
}

} // namespace velmoran::internal
