// The portable step function: key generation (part shift A, byte
// transposition P), four block encryptions on the table-free packed rounds
// and the psi mixing. No address and no branch depends on the chaining
// value or the message.
#include "core/hash_keys.hpp"
#include "core/packed_rounds.hpp"
#include "core/psi.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal {

namespace {

constexpr HalfMap kPsi12 = psi_power(12), kPsi1 = psi_power(1),
                  kPsi61 = psi_power(61);

// On eight-word values (word 0 least significant): H is replaced by the
// step of (H, M) under the set s.
void hash_step(const Sbox &sbox, uint32_t h[8], const uint32_t m[8]) {
    Key keys[4];
    step_keys(h, m, keys);

    // The four encryptions are independent: the kernel runs them side by
    // side.
    uint32_t a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = h[2 * i];
        b[i] = h[2 * i + 1];
    }
    portable::encrypt_four(sbox, a, b, keys);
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

} // namespace

// The four chains of rounds are independent, so interleaving them fills
// the gaps of each.
void portable::encrypt_four(const Sbox &s, uint32_t (&a)[4], uint32_t (&b)[4],
                            const Key (&keys)[4]) {
    uint32_t x[4], y[4];
    for (int j = 0; j < 4; ++j) {
        x[j] = a[j];
        y[j] = b[j];
    }
    const uint64_t *p = s.packed;
    for (int r = 0; r < kRounds; r += 2) {
        const int k0 = kEncryptOrder.key[r], k1 = kEncryptOrder.key[r + 1];
        for (int j = 0; j < 4; ++j)
            y[j] = packed_round(p, y[j], x[j] + keys[j].k[k0]);
        for (int j = 0; j < 4; ++j)
            x[j] = packed_round(p, x[j], y[j] + keys[j].k[k1]);
    }
    for (int j = 0; j < 4; ++j) {
        a[j] = x[j];
        b[j] = y[j];
    }
}

void portable::hash_blocks(const Sbox &s, uint32_t h[8],
                           const unsigned char *blocks, std::size_t n) {
    for (; n > 0; --n, blocks += 32) {
        uint32_t m[8];
        for (int i = 0; i < 8; ++i)
            m[i] = load32(blocks + 4 * i);
        hash_step(s, h, m);
    }
}

} // namespace velmoran::internal
