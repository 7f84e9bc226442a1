// Step function: key generation (part shift A, byte transposition P),
// four block encryptions and the psi mixing.
#include "hash_step.hpp"

#include "gost_core.hpp"

namespace velmoran {

namespace {

constexpr uint32_t C3[8] = {0xff00ff00u, 0xff00ff00u, 0x00ff00ffu,
                            0x00ff00ffu, 0x00ffff00u, 0xff0000ffu,
                            0x000000ffu, 0xff00ffffu};

// A: parts y1..y4 (64 bits each, y1 least significant) become y2, y3, y4,
// y1 xor y2.
inline void shift_parts(uint32_t y[8]) {
    const uint32_t t0 = y[0] ^ y[2], t1 = y[1] ^ y[3];
    for (int i = 0; i < 6; ++i)
        y[i] = y[i + 2];
    y[6] = t0;
    y[7] = t1;
}

// P: output byte r + 4c is input byte 8r + c (r 0..3, c 0..7).
inline Key transpose(const uint32_t w[8]) {
    Key out;
    for (int c = 0; c < 8; ++c) {
        uint32_t v = 0;
        for (int r = 0; r < 4; ++r) {
            const int byte = 8 * r + c;
            v |= ((w[byte >> 2] >> (8 * (byte & 3))) & 0xffu) << (8 * r);
        }
        out.k[c] = v;
    }
    return out;
}

// psi on the sixteen 16-bit halves: w0..w15 -> w1..w15, w0^w1^w2^w3^w12^w15.
inline void psi(uint32_t y[8]) {
    const uint32_t x = (y[0] ^ (y[0] >> 16) ^ y[1] ^ (y[1] >> 16) ^ y[6] ^
                        (y[7] >> 16)) &
                       0xffffu;
    for (int k = 0; k < 7; ++k)
        y[k] = (y[k] >> 16) | (y[k + 1] << 16);
    y[7] = (y[7] >> 16) | (x << 16);
}

} // namespace

void hash_step(uint32_t h[8], const uint32_t m[8]) {
    uint32_t u[8], v[8], w[8];
    Key keys[4];
    for (int i = 0; i < 8; ++i) {
        u[i] = h[i];
        v[i] = m[i];
        w[i] = u[i] ^ v[i];
    }
    keys[0] = transpose(w);
    for (int j = 1; j < 4; ++j) {
        shift_parts(u);
        if (j == 2)
            for (int i = 0; i < 8; ++i)
                u[i] ^= C3[i];
        shift_parts(v);
        shift_parts(v);
        for (int i = 0; i < 8; ++i)
            w[i] = u[i] ^ v[i];
        keys[j] = transpose(w);
    }

    uint32_t s[8];
    for (int i = 0; i < 4; ++i) {
        uint32_t a = h[2 * i], b = h[2 * i + 1];
        encrypt_words(a, b, keys[i]);
        s[2 * i] = b;
        s[2 * i + 1] = a;
    }

    for (int i = 0; i < 12; ++i)
        psi(s);
    for (int i = 0; i < 8; ++i)
        s[i] ^= m[i];
    psi(s);
    for (int i = 0; i < 8; ++i)
        s[i] ^= h[i];
    for (int i = 0; i < 61; ++i)
        psi(s);
    for (int i = 0; i < 8; ++i)
        h[i] = s[i];
}

} // namespace velmoran
