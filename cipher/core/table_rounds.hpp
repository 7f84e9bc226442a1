// The round function and the 32-round block transform on two words through
// the built-in set's expanded byte tables: the legacy single-block, CBC and
// CFB encryption and MAC paths, whose lookups are indexed by key and data.
#pragma once

#include <cstdint>

#include "core/bytes.hpp"
#include "core/key.hpp"
#include "core/round_schedule.hpp"
#include "sbox/builtin_tables.hpp"

namespace velmoran::internal {

// Round function: four byte lookups through the expanded tables, then a
// rotation by 11 of the assembled word.
//
// The rotation distributes over the four bytes, so each looked-up byte is
// shifted straight to its rotated place and the rotation leaves the
// round's critical path. round_into returns b ^ f(x); the XOR order keeps
// the lookup whose index takes two steps to extract (byte 2) for last.
inline uint32_t round_into(uint32_t b, uint32_t x) {
    const uint32_t p0 = uint32_t(expanded[3][x & 0xff]) << 11;
    const uint32_t p1 = uint32_t(expanded[2][(x >> 8) & 0xff]) << 19;
    const uint32_t p2 = rotl32(uint32_t(expanded[1][(x >> 16) & 0xff]), 27);
    const uint32_t p3 = uint32_t(expanded[0][x >> 24]) << 3;
    uint32_t early = b ^ p3, pair = p0 ^ p1;
    // Keeps the compiler from regrouping the XORs into a longer chain.
    asm("" : "+r"(early), "+r"(pair));
    return (early ^ pair) ^ p2;
}

// The first `count` rounds of `order` on (a, b) in place; after all 32 the
// output block is (b, a): the word the odd rounds update comes out first.
inline void run_rounds(uint32_t &a, uint32_t &b, const Key &key,
                       const RoundOrder &order, int count = kRounds) {
    for (int r = 0; r < count; r += 2) {
        b = round_into(b, a + key.k[order.key[r]]);
        a = round_into(a, b + key.k[order.key[r + 1]]);
    }
}

inline void encrypt_words(uint32_t &a, uint32_t &b, const Key &key) {
    run_rounds(a, b, key, kEncryptOrder);
}

inline void decrypt_words(uint32_t &a, uint32_t &b, const Key &key) {
    run_rounds(a, b, key, kDecryptOrder);
}

// Encrypts the 8 bytes at in into out (in may equal out).
inline void encrypt_block(const unsigned char *in, unsigned char *out,
                          const Key &key) {
    uint32_t a = load32(in), b = load32(in + 4);
    encrypt_words(a, b, key);
    store32(out, b);
    store32(out + 4, a);
}

inline void decrypt_block(const unsigned char *in, unsigned char *out,
                          const Key &key) {
    uint32_t a = load32(in), b = load32(in + 4);
    decrypt_words(a, b, key);
    store32(out, b);
    store32(out + 4, a);
}

} // namespace velmoran::internal
