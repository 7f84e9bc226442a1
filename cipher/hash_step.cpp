// Step function: key generation (part shift A, byte transposition P),
// four block encryptions and the psi mixing.
#include "hash_step.hpp"

#include "gost_core.hpp"
#include "interleave.hpp"
#include "psi.hpp"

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

constexpr HalfMap kPsi12 = psi_power(12), kPsi1 = psi_power(1),
                  kPsi61 = psi_power(61);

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

    // The four encryptions are independent: run them side by side.
    uint32_t a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = h[2 * i];
        b[i] = h[2 * i + 1];
    }
    crypt_lanes<4, false>(a, b, [&keys](int j) -> const Key & { return keys[j]; });
    uint32_t s[8];
    for (int i = 0; i < 4; ++i) {
        s[2 * i] = b[i];
        s[2 * i + 1] = a[i];
    }

    // psi^61(psi(psi^12(S) ^ M) ^ H), each power in closed form.
    Halves sw, mw, hw, t;
    to_halves(s, sw);
    to_halves(m, mw);
    to_halves(h, hw);
    apply_map<kPsi12>(sw, t);
    for (int i = 0; i < 16; ++i)
        t[i] ^= mw[i];
    apply_map<kPsi1>(t, sw);
    for (int i = 0; i < 16; ++i)
        sw[i] ^= hw[i];
    apply_map<kPsi61>(sw, t);
    from_halves(t, h);
}

} // namespace velmoran
