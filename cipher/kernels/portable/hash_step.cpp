// The portable step function: key generation (part shift A, byte
// transposition P), four block encryptions and the psi mixing.
#include "core/table_rounds.hpp"
#include "core/hash_keys.hpp"
#include "kernels/kernels.hpp"
#include "core/psi.hpp"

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
