// AVX-512 kernel for the hash: the whole step over a run of message blocks,
// the chaining value held in vector registers from one block to the next.
//
// The layout is the AVX2 step's (kernel_avx2_hash.cpp): H as its even and
// odd words, so lane j of the two is the block encryption j starts from;
// key words as byte columns of H and M by vpshufb; psi by linearity, with
// psi^74 taken straight from the encryptions' a and b lanes to the next
// even and odd words and psi^61(psi(M) ^ H) worked out beside the rounds.
// What AVX-512 shortens is the round, the chain the step waits on:
// - the substitution is two vpermb lookups into 64-byte tables: the index
//   byte is a nibble of the sum with its byte position in bits 4-5, so one
//   table holds the four rows of the low nibbles and one the four of the
//   high ones; vpternlogd masks and tags the nibbles in one instruction;
// - the rotation by 11 is a vprold of each lookup, and one vpternlogd XORs
//   both into b (their bits do not overlap).
// The rounds run on 512-bit registers whose four low lanes are the four
// encryptions; the lanes above carry whatever the casts leave there and
// are never read back. vpermb takes its table from a register, so no
// memory address depends on the chain or the message, and nothing
// branches on them.
//
// Only intrinsics and this file's own functions are used here: an inline
// function shared with other files, compiled with the AVX-512 flags here,
// could be the copy the linker keeps for all of them.
//
// GCC 12's AVX-512 intrinsics pass an uninitialised register as the unused
// merge source, which -Wuninitialized reports in the header itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <utility>

#include "kernel.hpp"
#include "psi.hpp"

namespace velmoran::avx512 {

namespace {

using V = __m128i;
using W = __m256i;

inline V load(const void *p) {
    return _mm_load_si128(static_cast<const V *>(p));
}
inline V loadu(const void *p) {
    return _mm_loadu_si128(static_cast<const V *>(p));
}

// ---- the encryptions --------------------------------------------------------

using Z = __m512i;

// vpternlogd truth tables on (A, B, C).
constexpr int kAndOr = 0xea; // (A & B) | C
constexpr int kXor3 = 0x96;  // A ^ B ^ C

struct RoundTables {
    Z low, high, nibble, tag;
};

// Entry 16m + i of low substitutes nibble i in the low half of byte m of the
// round's word, high likewise the high half (shifted into place): byte m's
// low nibble goes through S(2m+1), stored as row 7-2m, its high nibble
// through S(2m+2), row 6-2m.
RoundTables derive_tables(const Sbox &s) {
    alignas(64) unsigned char low[64], high[64];
    for (int m = 0; m < 4; ++m)
        for (int i = 0; i < 16; ++i) {
            low[16 * m + i] = s.rows[7 - 2 * m][i];
            high[16 * m + i] =
                static_cast<unsigned char>(s.rows[6 - 2 * m][i] << 4);
        }
    return {_mm512_load_si512(low), _mm512_load_si512(high),
            _mm512_set1_epi8(0x0f), _mm512_set1_epi32(0x30201000)};
}

inline Z widen(V x) { return _mm512_castsi128_si512(x); }
inline V narrow(Z x) { return _mm512_castsi512_si128(x); }

// One round in each of the four low lanes: b ^= f(a + k).
inline Z round(Z a, Z b, Z k, const RoundTables &t) {
    const Z x = _mm512_add_epi32(a, k);
    const Z low_index = _mm512_ternarylogic_epi32(x, t.nibble, t.tag, kAndOr);
    const Z high_index = _mm512_ternarylogic_epi32(_mm512_srli_epi32(x, 4),
                                                   t.nibble, t.tag, kAndOr);
    const Z low = _mm512_permutexvar_epi8(low_index, t.low);
    const Z high = _mm512_permutexvar_epi8(high_index, t.high);
    return _mm512_ternarylogic_epi32(b, _mm512_rol_epi32(low, 11),
                                     _mm512_rol_epi32(high, 11), kXor3);
}

// Rounds `from` to `to` (0..31) of lane j of (a, b), under the key whose
// words are lane j of k.
inline void rounds(Z &a, Z &b, const Z (&k)[8], const RoundTables &t, int from,
                   int to) {
    // Unrolled in part only, so that the compiler keeps the off-chain work
    // where the caller placed it, after the first rounds.
#pragma GCC unroll 4
    for (int r = from; r < to; r += 2) {
        b = round(a, b, k[kEncryptOrder.key[r]], t);
        a = round(b, a, k[kEncryptOrder.key[r + 1]], t);
    }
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
    alignas(16) uint32_t k[8][4]; // column c, lane j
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
    V c03, c47;
};

inline Columns to_columns(V lo, V hi) {
    const V gather =
        _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const V p01 = _mm_shuffle_epi8(lo, gather),
            p23 = _mm_shuffle_epi8(hi, gather);
    return {_mm_unpacklo_epi16(p01, p23), _mm_unpackhi_epi16(p01, p23)};
}

template <const ColumnShuffles &S>
inline V key_column(const Columns &cols, int c) {
    const V from = c < 4 ? cols.c03 : cols.c47;
    V k = _mm_shuffle_epi8(from, load(S.ctrl[c % 4][0]));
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
    W v, swapped;
};

inline Halves256 join(V lo, V hi) {
    return {_mm256_set_m128i(hi, lo), _mm256_set_m128i(lo, hi)};
}

// The halves rotated down by k: lane 0 gets halves k..k+7, lane 1 k+8..k+15.
template <int K> inline W rotate(const Halves256 &x) {
    if constexpr (K == 0)
        return x.v;
    else if constexpr (K == 8)
        return x.swapped;
    else if constexpr (K < 8)
        return _mm256_alignr_epi8(x.swapped, x.v, 2 * K);
    else
        return _mm256_alignr_epi8(x.v, x.swapped, 2 * (K - 8));
}

template <const Diagonals &M, int K> inline W diagonal(const Halves256 &x) {
    if constexpr (M.used[K])
        return _mm256_and_si256(
            rotate<K>(x),
            _mm256_load_si256(reinterpret_cast<const W *>(M.mask[K])));
    else
        return _mm256_setzero_si256();
}

template <const Diagonals &M, std::size_t... K>
inline W apply_diagonals(const Halves256 &x, std::index_sequence<K...>) {
    // Two sums, so the XORs form a shallower tree.
    return _mm256_xor_si256(
        (_mm256_setzero_si256() ^ ... ^ ((K % 2) ? diagonal<M, K>(x) : W{})),
        (_mm256_setzero_si256() ^ ... ^ ((K % 2) ? W{} : diagonal<M, K>(x))));
}

template <const Diagonals &M> inline W apply(const Halves256 &x) {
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

template <int D> inline V rotate8(V x) {
    if constexpr (D == 0)
        return x;
    else
        return _mm_alignr_epi8(x, x, 2 * D);
}

template <const BlockDiagonals &M, int D> inline V block_diagonal(V rotated) {
    if constexpr (M.used[D])
        return _mm_and_si128(rotated, load(M.mask[D]));
    else
        return _mm_setzero_si128();
}

// Both outputs of one input vector.
template <const BlockDiagonals &ToEven, const BlockDiagonals &ToOdd,
          std::size_t... D>
inline void spread(V x, V &even, V &odd, std::index_sequence<D...>) {
    const V r[8] = {rotate8<D>(x)...};
    even = _mm_xor_si128((_mm_setzero_si128() ^ ... ^
                          ((D % 2) ? block_diagonal<ToEven, D>(r[D]) : V{})),
                         (_mm_setzero_si128() ^ ... ^
                          ((D % 2) ? V{} : block_diagonal<ToEven, D>(r[D]))));
    odd = _mm_xor_si128((_mm_setzero_si128() ^ ... ^
                         ((D % 2) ? block_diagonal<ToOdd, D>(r[D]) : V{})),
                        (_mm_setzero_si128() ^ ... ^
                         ((D % 2) ? V{} : block_diagonal<ToOdd, D>(r[D]))));
}

template <const BlockDiagonals &ToEven, const BlockDiagonals &ToOdd>
inline void spread(V x, V &even, V &odd) {
    spread<ToEven, ToOdd>(x, even, odd, std::make_index_sequence<8>{});
}

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    const RoundTables t = derive_tables(s);
    const auto even_words = [](V lo, V hi) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(lo),
                                               _mm_castsi128_ps(hi),
                                               _MM_SHUFFLE(2, 0, 2, 0)));
    };
    const auto odd_words = [](V lo, V hi) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(lo),
                                               _mm_castsi128_ps(hi),
                                               _MM_SHUFFLE(3, 1, 3, 1)));
    };
    V h_even = even_words(loadu(h), loadu(h + 4)),
      h_odd = odd_words(loadu(h), loadu(h + 4));
    for (; n > 0; --n, blocks += 32) {
        const V m_lo = loadu(blocks), m_hi = loadu(blocks + 16);

        // The chain's even and odd words serve as its columns through the
        // from_words controls.
        const Columns hc = {h_even, h_odd}, mc = to_columns(m_lo, m_hi);
        Z k[8];
        for (int c = 0; c < 8; ++c)
            k[c] = widen(
                _mm_xor_si128(key_column<kChainShuffles>(hc, c),
                              _mm_xor_si128(key_column<kMessageShuffles>(mc, c),
                                            load(kKeyConstants.k[c]))));

        // The first rounds go ahead of the work that does not wait for
        // them: the CPU runs ready instructions oldest first, and that work
        // would otherwise hold up the rounds' chain.
        Z a = widen(h_even), b = widen(h_odd);
        rounds(a, b, k, t, 0, 8);
        const W pm = _mm256_xor_si256(
            apply<kPsi1>(join(m_lo, m_hi)),
            _mm256_set_m128i(_mm_unpackhi_epi32(h_even, h_odd),
                             _mm_unpacklo_epi32(h_even, h_odd)));
        const W rest =
            apply<kPsi61>({pm, _mm256_permute2x128_si256(pm, pm, 1)});
        const V rest_lo = _mm256_castsi256_si128(rest),
                rest_hi = _mm256_extracti128_si256(rest, 1);
        rounds(a, b, k, t, 8, 32);

        // Lane j's output block (b, a) is words 2j, 2j + 1 of S.
        V b_even, b_odd, a_even, a_odd;
        spread<kBtoEven, kBtoOdd>(narrow(b), b_even, b_odd);
        spread<kAtoEven, kAtoOdd>(narrow(a), a_even, a_odd);
        h_even = _mm_xor_si128(
            a_even, _mm_xor_si128(b_even, even_words(rest_lo, rest_hi)));
        h_odd = _mm_xor_si128(
            a_odd, _mm_xor_si128(b_odd, odd_words(rest_lo, rest_hi)));
    }
    _mm_storeu_si128(reinterpret_cast<V *>(h),
                     _mm_unpacklo_epi32(h_even, h_odd));
    _mm_storeu_si128(reinterpret_cast<V *>(h + 4),
                     _mm_unpackhi_epi32(h_even, h_odd));
}

} // namespace velmoran::avx512
