// The hash step's key generation and psi on AVX2 registers, for the files
// built with -mavx2 or the AVX-512 flags that run the step
// (avx2/hash_step.cpp, avx2/table_hash_step.cpp, avx512/hash_step.cpp).
// Everything here has internal linkage, so each of those files gets its own
// copy, built with its own flags.
//
// - keys: key word c gathers byte c of each 64-bit part, and the part shift
//   A only moves and XORs parts, so on those gathered words A is a fixed
//   byte shuffle. Key word c of all four keys is two vpshufb of H's even or
//   odd words, XORed with the message's share (ready early) and constants.
// - psi: a power of psi is a matrix on 16-bit halves, applied as its
//   diagonals: rotate the halves (vpalignr), mask, XOR. psi^74 goes
//   straight from the encryptions' a and b lanes to the next even and odd
//   words, so nothing crosses between a vector's two 128-bit halves there.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <utility>

#include "core/psi.hpp"
#include "core/round_schedule.hpp"

namespace velmoran::internal {
namespace {

using Xmm = __m128i;
using Ymm = __m256i;

inline Xmm load(const void *p) {
    return _mm_load_si128(static_cast<const Xmm *>(p));
}
inline Xmm loadu(const void *p) {
    return _mm_loadu_si128(static_cast<const Xmm *>(p));
}

// ---- key generation ---------------------------------------------------------
// Column c (0..7) of a 256-bit value is the word whose byte r is byte c of
// its 64-bit part r: key word c is column c of the value the key is made
// from.

// A^n as bit sets: part r of A^n(y) is the XOR of the parts y_q with bit q
// set in rows[r]. A: parts y1..y4 become y2, y3, y4, y1 xor y2.
struct PartMap {
    uint8_t rows[4];
};

constexpr PartMap shift_power(int n) {
    PartMap m{{1, 2, 4, 8}};
    for (; n > 0; --n)
        m = PartMap{{m.rows[1], m.rows[2], m.rows[3],
                     static_cast<uint8_t>(m.rows[0] ^ m.rows[1])}};
    return m;
}

// vpshufb controls for column c of A^(step*j) in every lane j: control t
// puts in lane j, byte r, the t-th part in row r of A^(step*j), or zero
// where the row has fewer parts. They read a vector of columns 0..3 (or
// 4..7), or, from_words, the value's even (or odd) words, where byte c of
// part q is byte c mod 4 of lane q.
struct ColumnShuffles {
    alignas(16) uint8_t ctrl[4][3][16];
    int terms;
};

constexpr ColumnShuffles column_shuffles(int step, bool from_words) {
    ColumnShuffles s{};
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 4; ++j) {
            const PartMap m = shift_power(step * j);
            for (int r = 0; r < 4; ++r) {
                int t = 0;
                for (int q = 0; q < 4; ++q)
                    if ((m.rows[r] >> q) & 1)
                        s.ctrl[c][t++][4 * j + r] = static_cast<uint8_t>(
                            from_words ? 4 * q + c : 4 * c + q);
                if (t > s.terms)
                    s.terms = t;
                for (; t < 3; ++t)
                    s.ctrl[c][t][4 * j + r] = 0x80;
            }
        }
    return s;
}

// Key j is made from A^j(H) xor A^(2j)(M), with the constant C3 added to
// the third and A(C3) to the fourth.
constexpr ColumnShuffles kChainShuffles = column_shuffles(1, true);
constexpr ColumnShuffles kMessageShuffles = column_shuffles(2, false);
static_assert(kChainShuffles.terms <= 3 && kMessageShuffles.terms <= 3);

struct KeyConstants {
    alignas(64) uint32_t k[8][4]; // column c, lane j
};

constexpr KeyConstants key_constants() {
    constexpr const uint64_t(&c3)[4] = kC3;
    constexpr uint64_t shifted[4] = {c3[1], c3[2], c3[3], c3[0] ^ c3[1]};
    KeyConstants out{};
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 4; ++r) {
            out.k[c][2] |= uint32_t((c3[r] >> (8 * c)) & 0xff) << (8 * r);
            out.k[c][3] |= uint32_t((shifted[r] >> (8 * c)) & 0xff) << (8 * r);
        }
    return out;
}

constexpr KeyConstants kKeyConstants = key_constants();

// The columns of a value held as words 0..3 and 4..7.
struct Columns {
    Xmm c03, c47;
};

inline Columns to_columns(Xmm lo, Xmm hi) {
    const Xmm gather =
        _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const Xmm p01 = _mm_shuffle_epi8(lo, gather),
              p23 = _mm_shuffle_epi8(hi, gather);
    return {_mm_unpacklo_epi16(p01, p23), _mm_unpackhi_epi16(p01, p23)};
}

template <const ColumnShuffles &S>
inline Xmm key_column(const Columns &cols, int c) {
    const Xmm from = c < 4 ? cols.c03 : cols.c47;
    Xmm k = _mm_shuffle_epi8(from, load(S.ctrl[c % 4][0]));
    for (int t = 1; t < S.terms; ++t)
        k = _mm_xor_si128(k, _mm_shuffle_epi8(from, load(S.ctrl[c % 4][t])));
    return k;
}

// ---- psi --------------------------------------------------------------------
// A map on the sixteen halves as diagonals: output half i takes input half
// i + d (mod 16) where diagonal d's mask has half i set.
struct Diagonals {
    alignas(32) uint16_t mask[16][16];
    bool used[16];
};

constexpr Diagonals diagonals(const HalfMap &m) {
    Diagonals d{};
    for (int k = 0; k < 16; ++k)
        for (int i = 0; i < 16; ++i)
            if ((m.rows[i] >> ((i + k) % 16)) & 1) {
                d.mask[k][i] = 0xffff;
                d.used[k] = true;
            }
    return d;
}

constexpr Diagonals kPsi61 = diagonals(psi_power(61));
constexpr Diagonals kPsi1 = diagonals(psi_power(1));

// Halves 0..7 | 8..15 in one vector, and the same with the lanes swapped.
struct Halves256 {
    Ymm v, swapped;
};

inline Halves256 join(Xmm lo, Xmm hi) {
    return {_mm256_set_m128i(hi, lo), _mm256_set_m128i(lo, hi)};
}

// The halves rotated down by k: lane 0 gets halves k..k+7, lane 1 k+8..k+15.
template <int K> inline Ymm rotate(const Halves256 &x) {
    if constexpr (K == 0)
        return x.v;
    else if constexpr (K == 8)
        return x.swapped;
    else if constexpr (K < 8)
        return _mm256_alignr_epi8(x.swapped, x.v, 2 * K);
    else
        return _mm256_alignr_epi8(x.v, x.swapped, 2 * (K - 8));
}

template <const Diagonals &M, int K> inline Ymm diagonal(const Halves256 &x) {
    if constexpr (M.used[K])
        return _mm256_and_si256(
            rotate<K>(x),
            _mm256_load_si256(reinterpret_cast<const Ymm *>(M.mask[K])));
    else
        return _mm256_setzero_si256();
}

template <const Diagonals &M, std::size_t... K>
inline Ymm apply_diagonals(const Halves256 &x, std::index_sequence<K...>) {
    // Two sums, so the XORs form a shallower tree.
    return _mm256_xor_si256(
        (_mm256_setzero_si256() ^ ... ^ ((K % 2) ? diagonal<M, K>(x) : Ymm{})),
        (_mm256_setzero_si256() ^ ... ^ ((K % 2) ? Ymm{} : diagonal<M, K>(x))));
}

template <const Diagonals &M> inline Ymm apply(const Halves256 &x) {
    return apply_diagonals<M>(x, std::make_index_sequence<16>{});
}

// A map on halves restricted to eight input and eight output halves, each
// eight held in one vector: output position p takes input position p + d
// (mod 8) where diagonal d's mask has position p set.
struct BlockDiagonals {
    alignas(16) uint16_t mask[8][8];
    bool used[8];
};

// Natural half index of position p in a vector of even words (0, 2, 4, 6)
// or of odd words (1, 3, 5, 7).
constexpr int half_of(bool odd, int p) {
    return 4 * (p / 2) + (odd ? 2 : 0) + p % 2;
}

constexpr BlockDiagonals block_diagonals(const HalfMap &m, bool in_odd,
                                         bool out_odd) {
    BlockDiagonals b{};
    for (int d = 0; d < 8; ++d)
        for (int p = 0; p < 8; ++p)
            if ((m.rows[half_of(out_odd, p)] >> half_of(in_odd, (p + d) % 8)) &
                1) {
                b.mask[d][p] = 0xffff;
                b.used[d] = true;
            }
    return b;
}

// psi^74 from the encryptions' output, whose even words are the b lanes and
// odd words the a lanes, to the even and odd words of the next chain.
constexpr HalfMap kPsi74Map = psi_power(74);
constexpr BlockDiagonals kAtoEven = block_diagonals(kPsi74Map, true, false),
                         kAtoOdd = block_diagonals(kPsi74Map, true, true),
                         kBtoEven = block_diagonals(kPsi74Map, false, false),
                         kBtoOdd = block_diagonals(kPsi74Map, false, true);

template <int D> inline Xmm rotate8(Xmm x) {
    if constexpr (D == 0)
        return x;
    else
        return _mm_alignr_epi8(x, x, 2 * D);
}

template <const BlockDiagonals &M, int D>
inline Xmm block_diagonal(Xmm rotated) {
    if constexpr (M.used[D])
        return _mm_and_si128(rotated, load(M.mask[D]));
    else
        return _mm_setzero_si128();
}

// Both outputs of one input vector.
template <const BlockDiagonals &ToEven, const BlockDiagonals &ToOdd,
          std::size_t... D>
inline void spread(Xmm x, Xmm &even, Xmm &odd, std::index_sequence<D...>) {
    const Xmm r[8] = {rotate8<D>(x)...};
    even = _mm_xor_si128((_mm_setzero_si128() ^ ... ^
                          ((D % 2) ? block_diagonal<ToEven, D>(r[D]) : Xmm{})),
                         (_mm_setzero_si128() ^ ... ^
                          ((D % 2) ? Xmm{} : block_diagonal<ToEven, D>(r[D]))));
    odd = _mm_xor_si128((_mm_setzero_si128() ^ ... ^
                         ((D % 2) ? block_diagonal<ToOdd, D>(r[D]) : Xmm{})),
                        (_mm_setzero_si128() ^ ... ^
                         ((D % 2) ? Xmm{} : block_diagonal<ToOdd, D>(r[D]))));
}

template <const BlockDiagonals &ToEven, const BlockDiagonals &ToOdd>
inline void spread(Xmm x, Xmm &even, Xmm &odd) {
    spread<ToEven, ToOdd>(x, even, odd, std::make_index_sequence<8>{});
}

// H, as eight words, split into its even and its odd words: lane j of the
// two is the block that encryption j starts from.
inline Xmm even_words(Xmm lo, Xmm hi) {
    return _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
}

inline Xmm odd_words(Xmm lo, Xmm hi) {
    return _mm_castps_si128(_mm_shuffle_ps(
        _mm_castsi128_ps(lo), _mm_castsi128_ps(hi), _MM_SHUFFLE(3, 1, 3, 1)));
}

// The four keys of a step as columns: k[c] lane j is word c of key j.
inline void step_key_columns(Xmm h_even, Xmm h_odd, Xmm m_lo, Xmm m_hi,
                             Xmm (&k)[8]) {
    // The chain's even and odd words serve as its columns through the
    // from_words controls.
    const Columns hc = {h_even, h_odd}, mc = to_columns(m_lo, m_hi);
    for (int c = 0; c < 8; ++c)
        k[c] = _mm_xor_si128(key_column<kChainShuffles>(hc, c),
                             _mm_xor_si128(key_column<kMessageShuffles>(mc, c),
                                           load(kKeyConstants.k[c])));
}

// psi^61(psi(M) ^ H), the part of the next chain that does not wait for
// the encryptions, as words 0..3 and 4..7.
inline void chain_share(Xmm h_even, Xmm h_odd, Xmm m_lo, Xmm m_hi, Xmm &lo,
                        Xmm &hi) {
    const Ymm pm =
        _mm256_xor_si256(apply<kPsi1>(join(m_lo, m_hi)),
                         _mm256_set_m128i(_mm_unpackhi_epi32(h_even, h_odd),
                                          _mm_unpacklo_epi32(h_even, h_odd)));
    const Ymm rest = apply<kPsi61>({pm, _mm256_permute2x128_si256(pm, pm, 1)});
    lo = _mm256_castsi256_si128(rest);
    hi = _mm256_extracti128_si256(rest, 1);
}

// The next chain's even and odd words: psi^74 of the encryptions' output
// (lane j's block is (b, a): words 2j and 2j + 1) XORed with chain_share's
// words.
inline void next_chain(Xmm a, Xmm b, Xmm share_lo, Xmm share_hi, Xmm &h_even,
                       Xmm &h_odd) {
    Xmm b_even, b_odd, a_even, a_odd;
    spread<kBtoEven, kBtoOdd>(b, b_even, b_odd);
    spread<kAtoEven, kAtoOdd>(a, a_even, a_odd);
    h_even = _mm_xor_si128(
        a_even, _mm_xor_si128(b_even, even_words(share_lo, share_hi)));
    h_odd = _mm_xor_si128(a_odd,
                          _mm_xor_si128(b_odd, odd_words(share_lo, share_hi)));
}

} // namespace
} // namespace velmoran::internal
