// Table kernels for the hash step on x86-64 with AVX-512 F, BW and VBMI,
// for data the caller declares public: the loop and rounds of
// table_step_asm.hpp, with the keys made by vpermb. Not constant-time.
//
// keys: byte r of word c of key j is byte c of part r of A^j(H) xor
// A^(2j)(M) xor the constant, and each part of A^n(y) is the XOR of at most
// three parts of y. So all 128 key bytes, laid out as the rounds read them
// (word c of key j at kw[c][j]), are two registers, each the XOR of three
// vpermb picks from H and three from M, and the constants: fewer
// instructions on the vector side than the AVX2 keys' per-column
// shuffles, which leaves more of the core to the rounds. A pick with no
// part reads a zero byte of the table register.
//
// Only intrinsics, inline assembly and functions of internal linkage are
// used, so no inline function shared with other files is built with the
// AVX-512 flags.
#include "avx512_intrinsics.hpp"
#include "kernel.hpp"
#include "table_step_asm.hpp"

namespace velmoran::table_avx512 {

namespace {

using Z = __m512i;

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
static_assert(sizeof kKeyConstants.k == 2 * sizeof(Z));

// The XOR of the three picks of `half` from table.
inline Z picked(const KeyPicks &p, int half, Z table) {
    const Z *idx = reinterpret_cast<const Z *>(p.idx[half]);
    return _mm512_ternarylogic_epi32(
        _mm512_permutexvar_epi8(_mm512_load_si512(idx), table),
        _mm512_permutexvar_epi8(_mm512_load_si512(idx + 1), table),
        _mm512_permutexvar_epi8(_mm512_load_si512(idx + 2), table), 0x96);
}

struct Avx512Keys {
    static void store(V h_even, V h_odd, const unsigned char *block,
                      uint32_t (&kw)[8][4]) {
        const Z chain = _mm512_zextsi256_si512(_mm256_set_m128i(h_odd, h_even));
        const Z message = _mm512_zextsi256_si512(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block)));
        const Z *constants = reinterpret_cast<const Z *>(kKeyConstants.k);
        for (int half = 0; half < 2; ++half)
            _mm512_store_si512(reinterpret_cast<Z *>(kw[4 * half]),
                               _mm512_ternarylogic_epi32(
                                   picked(kChainPicks, half, chain),
                                   picked(kMessagePicks, half, message),
                                   _mm512_load_si512(constants + half), 0x96));
    }
};

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    hash_steps<Tables::rotated, Avx512Keys>(s, h, blocks, n);
}

void hash_blocks_wide(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                      std::size_t n) {
    hash_steps<Tables::wide, Avx512Keys>(s, h, blocks, n);
}

} // namespace velmoran::table_avx512
