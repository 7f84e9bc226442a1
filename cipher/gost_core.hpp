// Internal core shared by every mode: byte order helpers, the S-box data,
// the round function and the 32-round block transform on two words.
#pragma once

#include <cstdint>

#include "round_schedule.hpp"

namespace velmoran {

inline uint32_t load32(const unsigned char *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
           uint32_t(p[3]) << 24;
}

inline void store32(unsigned char *p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline uint32_t rotl32(uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// The library's whole data, in this order: the stored S-box rows (S8 first,
// S1 last), the expansion flag and the four expanded byte tables. The rows
// are constant; the tables hold their values from load on, and the start-up
// routine rebuilds them identically and sets the flag once per process.
extern const unsigned char sbox_rows[8][16];
extern int32_t expansion_flag;
extern unsigned char expanded[4][256];

// Load-time entry: code 0 attaches a process, anything else detaches.
// Always returns 1 (the module may be used).
uint32_t library_startup(void *module_handle, uint32_t code);

// Key as eight little-endian words K0..K7.
struct Key {
    uint32_t k[8];
};

inline Key load_key(const void *key) {
    const auto *p = static_cast<const unsigned char *>(key);
    Key out;
    for (int i = 0; i < 8; ++i)
        out.k[i] = load32(p + 4 * i);
    return out;
}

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

inline uint32_t round_f(uint32_t x) { return round_into(0, x); }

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

} // namespace velmoran
