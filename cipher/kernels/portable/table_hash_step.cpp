// Table kernel for the hash step, for data the caller declares public: the
// step's four encryptions run as interleaved scalar rounds, each round four
// lookups in a set's rotated word tables. The lookups are indexed by the
// key plus the data, so this kernel is not constant-time.
//
// psi^61(psi(psi^12(S) ^ M) ^ H) = psi^74(S) ^ psi^61(psi(M) ^ H), as psi
// is linear: the second term is worked out before the rounds, so only
// psi^74 of their output lies between one step's rounds and the next's.
#include "core/table_rounds.hpp"
#include "core/hash_keys.hpp"
#include "kernels/kernels.hpp"
#include "core/psi.hpp"

namespace velmoran::internal::table {

namespace {

constexpr HalfMap kPsi1 = psi_power(1), kPsi61 = psi_power(61),
                  kPsi74 = psi_power(74);

using Tables = const uint32_t (*)[256];

inline uint32_t round_into(Tables t, uint32_t b, uint32_t x) {
    return b ^ t[0][x & 0xff] ^ t[1][(x >> 8) & 0xff] ^ t[2][(x >> 16) & 0xff] ^
           t[3][x >> 24];
}

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    const Tables t = s.rotated;
    for (; n > 0; --n, blocks += 32) {
        uint32_t m[8];
        for (int i = 0; i < 8; ++i)
            m[i] = load32(blocks + 4 * i);
        Key keys[4];
        step_keys(h, m, keys);

        Halves mw, hw, rest;
        to_halves(m, mw);
        apply_map<kPsi1>(mw, rest);
        to_halves(h, hw);
        for (int i = 0; i < 16; ++i)
            hw[i] ^= rest[i];
        apply_map<kPsi61>(hw, rest);

        // Lane j encrypts (h[2j], h[2j+1]) under key j; its output block
        // (b, a) is words 2j and 2j + 1 of S.
        uint32_t a[4], b[4];
        for (int j = 0; j < 4; ++j) {
            a[j] = h[2 * j];
            b[j] = h[2 * j + 1];
        }
        for (int r = 0; r < kRounds; r += 2) {
            for (int j = 0; j < 4; ++j)
                b[j] =
                    round_into(t, b[j], a[j] + keys[j].k[kEncryptOrder.key[r]]);
            for (int j = 0; j < 4; ++j)
                a[j] = round_into(t, a[j],
                                  b[j] + keys[j].k[kEncryptOrder.key[r + 1]]);
        }
        uint32_t sw[8];
        for (int j = 0; j < 4; ++j) {
            sw[2 * j] = b[j];
            sw[2 * j + 1] = a[j];
        }
        Halves shalves, mixed;
        to_halves(sw, shalves);
        apply_map<kPsi74>(shalves, mixed);
        for (int i = 0; i < 16; ++i)
            mixed[i] ^= rest[i];
        from_halves(mixed, h);
    }
}

} // namespace velmoran::internal::table
