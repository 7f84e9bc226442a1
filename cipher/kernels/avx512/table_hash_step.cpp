// Table kernels for the hash step on x86-64 with AVX-512 F, BW and VBMI,
// for data the caller declares public: the loop and rounds of
// table_step_asm.hpp, with a vector side of whole-register permutes. Not
// constant-time.
//
// - keys: byte r of word c of key j is byte c of part r of A^j(H) xor
//   A^(2j)(M) xor the constant, and each part of A^n(y) is the XOR of at
//   most three parts of y. So all 128 key bytes, laid out as the rounds
//   read them (word c of key j at kw[c][j]), are two registers, each the
//   XOR of three vpermb picks from H and three from M, and the constants.
// - psi: each output half of a power of psi is the XOR of at most 14 input
//   halves. A vpermw from a register holding the 16 input halves and 16
//   zero halves picks one term for every output half in each 256-bit half
//   of its result, so psi^74 of the encryptions' output is six vpermw
//   XORed together and folded, and the share psi^61(H) ^ psi^62(M) (which
//   is psi^61(psi(M) ^ H)) seven and seven.
// A pick with no term reads a zero of the table register.
//
// Only intrinsics, inline assembly and functions of internal linkage are
// used, so no inline function shared with other files is built with the
// AVX-512 flags.
#include "kernels/avx512/intrinsics.hpp"
#include "kernels/kernels.hpp"
#include "kernels/avx2/table_step_asm.hpp"

// Unoptimised builds leave these kernels out (kernels.hpp).
#if VELMORAN_STEP_ASM

namespace velmoran::internal::table_avx512 {

namespace {

using Zmm = __m512i;

// vpermb indices for the 64 key bytes of words 4 half .. 4 half + 3, term t:
// from H as even words then odd words (the loop's h_even, h_odd), or from
// M in its byte order; index 32 is a zero byte.
struct KeyPicks {
    alignas(64) uint8_t idx[2][3][64];
};

constexpr KeyPicks key_picks(int step, bool from_chain) {
    KeyPicks p{};
    for (int half = 0; half < 2; ++half)
        for (int b = 0; b < 64; ++b) {
            const int c = 4 * half + b / 16, j = b % 16 / 4, r = b % 4;
            const PartMap m = shift_power(step * j);
            int t = 0;
            for (int q = 0; q < 4; ++q)
                if ((m.rows[r] >> q) & 1) {
                    const int k = 8 * q + c, w = k / 4;
                    p.idx[half][t++][b] = static_cast<uint8_t>(
                        from_chain ? 16 * (w % 2) + 4 * (w / 2) + k % 4 : k);
                }
            for (; t < 3; ++t)
                p.idx[half][t][b] = 32;
        }
    return p;
}

constexpr KeyPicks kChainPicks = key_picks(1, true),
                   kMessagePicks = key_picks(2, false);
static_assert(sizeof kKeyConstants.k == 2 * sizeof(Zmm));

// The XOR of the three picks of `half` from table.
inline Zmm picked(const KeyPicks &p, int half, Zmm table) {
    const Zmm *idx = reinterpret_cast<const Zmm *>(p.idx[half]);
    return _mm512_ternarylogic_epi32(
        _mm512_permutexvar_epi8(_mm512_load_si512(idx), table),
        _mm512_permutexvar_epi8(_mm512_load_si512(idx + 1), table),
        _mm512_permutexvar_epi8(_mm512_load_si512(idx + 2), table), 0x96);
}

// vpermw indices for a map on halves into the even/odd layout (position p
// of [even words | odd words] is natural half half_of(p >= 8, p % 8)):
// register k picks term 2k for every output half in its low 256 bits and
// term 2k + 1 in its high ones, from the input halves in the even/odd
// layout too or in their natural order; index 16 is a zero half.
struct HalfPicks {
    alignas(64) uint16_t idx[8][32];
    int registers;
};

constexpr int even_odd_position(int half) {
    const int word = half / 2;
    return 8 * (word % 2) + 2 * (word / 2) + half % 2;
}

constexpr HalfPicks half_picks(const HalfMap &m, bool from_even_odd) {
    HalfPicks h{};
    int most = 0;
    for (int p = 0; p < 16; ++p) {
        const unsigned row = m.rows[half_of(p >= 8, p % 8)];
        int t = 0;
        for (int in = 0; in < 16; ++in)
            if ((row >> in) & 1) {
                h.idx[t / 2][16 * (t % 2) + p] = static_cast<uint16_t>(
                    from_even_odd ? even_odd_position(in) : in);
                ++t;
            }
        most = t > most ? t : most;
        for (; t < 16; ++t)
            h.idx[t / 2][16 * (t % 2) + p] = 16;
    }
    h.registers = (most + 1) / 2;
    return h;
}

constexpr HalfPicks kPsi74Picks = half_picks(psi_power(74), true),
                    kPsi61Picks = half_picks(psi_power(61), true),
                    kPsi62Picks = half_picks(psi_power(62), false);

// The map of P on the 16 halves of `in`.
template <const HalfPicks &P> inline Ymm apply_picks(Ymm in) {
    const Zmm table = _mm512_zextsi256_si512(in);
    const Zmm *idx = reinterpret_cast<const Zmm *>(P.idx);
    Zmm sum = _mm512_permutexvar_epi16(_mm512_load_si512(idx), table);
    int k = 1;
    for (; k + 1 < P.registers; k += 2)
        sum = _mm512_ternarylogic_epi64(
            sum, _mm512_permutexvar_epi16(_mm512_load_si512(idx + k), table),
            _mm512_permutexvar_epi16(_mm512_load_si512(idx + k + 1), table),
            0x96);
    if (k < P.registers)
        sum = _mm512_xor_si512(
            sum, _mm512_permutexvar_epi16(_mm512_load_si512(idx + k), table));
    return _mm256_xor_si256(_mm512_castsi512_si256(sum),
                            _mm512_extracti64x4_epi64(sum, 1));
}

inline Ymm load_block(const unsigned char *block) {
    return _mm256_loadu_si256(reinterpret_cast<const Ymm *>(block));
}

struct Avx512Side {
    using Share = Ymm;

    static void keys(Xmm h_even, Xmm h_odd, const unsigned char *block,
                     uint32_t (&kw)[8][4]) {
        const Zmm chain =
            _mm512_zextsi256_si512(_mm256_set_m128i(h_odd, h_even));
        const Zmm message = _mm512_zextsi256_si512(load_block(block));
        const Zmm *constants = reinterpret_cast<const Zmm *>(kKeyConstants.k);
        for (int half = 0; half < 2; ++half)
            _mm512_store_si512(reinterpret_cast<Zmm *>(kw[4 * half]),
                               _mm512_ternarylogic_epi32(
                                   picked(kChainPicks, half, chain),
                                   picked(kMessagePicks, half, message),
                                   _mm512_load_si512(constants + half), 0x96));
    }

    static Ymm share(Xmm h_even, Xmm h_odd, const unsigned char *block) {
        return _mm256_xor_si256(
            apply_picks<kPsi61Picks>(_mm256_set_m128i(h_odd, h_even)),
            apply_picks<kPsi62Picks>(load_block(block)));
    }

    // The encryptions' output in the even/odd layout is [b lanes | a lanes].
    static void next(Xmm a, Xmm b, Ymm share, Xmm &h_even, Xmm &h_odd) {
        const Ymm chain = _mm256_xor_si256(
            share, apply_picks<kPsi74Picks>(_mm256_set_m128i(a, b)));
        h_even = _mm256_castsi256_si128(chain);
        h_odd = _mm256_extracti128_si256(chain, 1);
    }
};

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    run_steps<Tables::rotated, Avx512Side>(s, h, blocks, n);
}

void hash_blocks_wide(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                      std::size_t n) {
    run_steps<Tables::wide, Avx512Side>(s, h, blocks, n);
}

} // namespace velmoran::internal::table_avx512

#endif
