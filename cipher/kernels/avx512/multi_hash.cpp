// AVX-512 multi-buffer hash kernel: the steps of 16 messages at once, words
// in lanes. Register k of a value holds its word k for all 16 messages, so
// every part of the step is the single-message step's own arithmetic, lane
// by lane:
// - the four encryptions are plain 32-bit rounds, interleaved; the
//   substitution is two vpermb lookups per round (the index byte is a
//   nibble with its byte position in bits 4-5), the rotation a vprold;
// - key generation: the part shift A renames words and XORs two of them,
//   and the byte transposition P is two 4x4 byte transposes done as masked
//   swaps;
// - psi^n is applied in closed form: output word k is a XOR of input words
//   and of input words with their halves swapped, masked to the half each
//   term feeds.
// The rounds are word_round.hpp's. vpermb reads its table from a register,
// so no memory address depends on a chaining value or a message, and nothing
// branches on them.
//
// Only intrinsics, this file's own functions and word_round.hpp's (of
// which this file compiles its own copy) are used here: an inline function
// shared with other files, compiled with the AVX-512 flags here, could be
// the copy the linker keeps for all of them.
#include <utility>

#include "kernels/avx512/word_round.hpp"
#include "kernels/kernels.hpp"
#include "kernels/multi_hash.hpp"
#include "core/psi.hpp"
#include "core/round_schedule.hpp"

namespace velmoran::internal::avx512 {

namespace {

// vpternlogd truth tables on (A, B, C), beside word_round.hpp's kAndOr.
constexpr int kXorAnd = 0x28;    // (A ^ B) & C
constexpr int kXorMasked = 0x78; // A ^ (B & C)

// ---- key generation ---------------------------------------------------------

// A: parts y1..y4 (words 2r, 2r+1) become y2, y3, y4, y1 xor y2.
inline void shift_parts(Zmm (&w)[8]) {
    const Zmm y0 = w[0], y1 = w[1];
    for (int i = 0; i < 6; ++i)
        w[i] = w[i + 2];
    w[6] = _mm512_xor_si512(y0, w[0]);
    w[7] = _mm512_xor_si512(y1, w[1]);
}

// Swaps the bits of x selected by mask << shift with the bits of y selected
// by mask.
template <int Shift> inline void swap_bits(Zmm &x, Zmm &y, Zmm mask) {
    const Zmm t = _mm512_ternarylogic_epi32(_mm512_srli_epi32(x, Shift), y,
                                            mask, kXorAnd);
    y = _mm512_xor_si512(y, t);
    x = _mm512_xor_si512(x, _mm512_slli_epi32(t, Shift));
}

// Byte c of x[r] becomes byte r of x[c].
inline void transpose_bytes(Zmm &x0, Zmm &x1, Zmm &x2, Zmm &x3) {
    const Zmm bytes = _mm512_set1_epi32(0x00ff00ff),
              units = _mm512_set1_epi32(0x0000ffff);
    swap_bits<8>(x0, x1, bytes);
    swap_bits<8>(x2, x3, bytes);
    swap_bits<16>(x0, x2, units);
    swap_bits<16>(x1, x3, units);
}

// P: key byte r + 4c is byte 8r + c of the value, so key word c (c < 4)
// gathers byte c of the even words and key word c + 4 byte c of the odd.
inline void transpose(const Zmm (&w)[8], Zmm (&key)[8]) {
    for (int i = 0; i < 4; ++i) {
        key[i] = w[2 * i];
        key[4 + i] = w[2 * i + 1];
    }
    transpose_bytes(key[0], key[1], key[2], key[3]);
    transpose_bytes(key[4], key[5], key[6], key[7]);
}

// The four keys of the step of (h, m): key j from A^j(h) xor A^(2j)(m), with
// C3 added to the chain's side before the third.
inline void step_keys(const Zmm (&h)[8], const Zmm (&m)[8], Zmm (&keys)[4][8]) {
    Zmm u[8], v[8], w[8];
    for (int i = 0; i < 8; ++i) {
        u[i] = h[i];
        v[i] = m[i];
    }
    for (int j = 0; j < 4; ++j) {
        if (j > 0) {
            shift_parts(u);
            shift_parts(v);
            shift_parts(v);
        }
        if (j == 2)
            for (int i = 0; i < 8; ++i) {
                const uint64_t part = kC3[i / 2] >> (32 * (i % 2));
                u[i] = _mm512_xor_si512(
                    u[i], _mm512_set1_epi32(static_cast<int>(part)));
            }
        for (int i = 0; i < 8; ++i)
            w[i] = _mm512_xor_si512(u[i], v[i]);
        transpose(w, keys[j]);
    }
}

// ---- psi --------------------------------------------------------------------

// A map on halves as terms on words: output word k takes input word j
// masked by direct[k][j] and input word j with its halves swapped masked by
// swapped[k][j]; bit 0 of a mask is the low half, bit 1 the high.
struct WordTerms {
    uint8_t direct[8][8], swapped[8][8];
};

constexpr WordTerms word_terms(const HalfMap &m) {
    WordTerms t{};
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j) {
            const uint16_t low = m.rows[2 * k], high = m.rows[2 * k + 1];
            t.direct[k][j] = static_cast<uint8_t>(
                ((low >> (2 * j)) & 1) | ((high >> (2 * j + 1)) & 1) << 1);
            t.swapped[k][j] = static_cast<uint8_t>(
                ((low >> (2 * j + 1)) & 1) | ((high >> (2 * j)) & 1) << 1);
        }
    return t;
}

template <int Mask> inline Zmm add_term(Zmm acc, Zmm x, Zmm low, Zmm high) {
    if constexpr (Mask == 0)
        return acc;
    else if constexpr (Mask == 3)
        return _mm512_xor_si512(acc, x);
    else
        return _mm512_ternarylogic_epi32(acc, x, Mask == 1 ? low : high,
                                         kXorMasked);
}

template <const WordTerms &T, int K, std::size_t... J>
inline Zmm output_word(const Zmm (&x)[8], const Zmm (&r)[8], Zmm low, Zmm high,
                       std::index_sequence<J...>) {
    Zmm acc = _mm512_setzero_si512();
    ((acc = add_term<T.swapped[K][J]>(
          add_term<T.direct[K][J]>(acc, x[J], low, high), r[J], low, high)),
     ...);
    return acc;
}

template <const WordTerms &T, std::size_t... K>
inline void apply_terms(const Zmm (&x)[8], Zmm (&out)[8],
                        std::index_sequence<K...>) {
    const Zmm low = _mm512_set1_epi32(0xffff),
              high = _mm512_set1_epi32(static_cast<int>(0xffff0000u));
    Zmm r[8];
    for (int j = 0; j < 8; ++j)
        r[j] = _mm512_rol_epi32(x[j], 16);
    ((out[K] =
          output_word<T, K>(x, r, low, high, std::make_index_sequence<8>{})),
     ...);
}

// out = M(x); out must not be x.
template <const WordTerms &T>
inline void apply(const Zmm (&x)[8], Zmm (&out)[8]) {
    apply_terms<T>(x, out, std::make_index_sequence<8>{});
}

// psi^61(psi(psi^12(S) ^ M) ^ H), the fewest terms of the forms.
constexpr WordTerms kPsi12 = word_terms(psi_power(12)),
                    kPsi1 = word_terms(psi_power(1)),
                    kPsi61 = word_terms(psi_power(61));

// ---- the step ---------------------------------------------------------------

inline void step(Zmm (&h)[8], const Zmm (&m)[8], const RoundTables &t) {
    Zmm keys[4][8];
    step_keys(h, m, keys);
    Zmm a[4], b[4];
    for (int j = 0; j < 4; ++j) {
        a[j] = h[2 * j];
        b[j] = h[2 * j + 1];
    }
    for (int r = 0; r < kRounds; r += 2) {
        for (int j = 0; j < 4; ++j)
            b[j] = round(a[j], b[j], keys[j][kEncryptOrder.key[r]], t);
        for (int j = 0; j < 4; ++j)
            a[j] = round(b[j], a[j], keys[j][kEncryptOrder.key[r + 1]], t);
    }
    // Encryption j's output block (b, a) is words 2j, 2j + 1 of S.
    Zmm s[8], x[8];
    for (int j = 0; j < 4; ++j) {
        s[2 * j] = b[j];
        s[2 * j + 1] = a[j];
    }
    apply<kPsi12>(s, x);
    for (int i = 0; i < 8; ++i)
        x[i] = _mm512_xor_si512(x[i], m[i]);
    apply<kPsi1>(x, s);
    for (int i = 0; i < 8; ++i)
        s[i] = _mm512_xor_si512(s[i], h[i]);
    apply<kPsi61>(s, h);
}

// ---- messages into lanes ----------------------------------------------------

// vpermt2d controls of a 16 x 8 word transpose in three rounds, each
// halving the words per message a register holds (8, 4, 2, 1) and doubling
// its messages.
struct Controls {
    alignas(64) int32_t c[2][16];
};

template <int Round> constexpr Controls transpose_controls() {
    Controls s{};
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < 16; ++j)
            s.c[h][j] = Round == 0   ? 8 * (j / 4) + 4 * h + j % 4
                        : Round == 1 ? 4 * (j / 2) + 2 * h + j % 2
                                     : 2 * j + h;
    return s;
}

constexpr Controls kRound0 = transpose_controls<0>(),
                   kRound1 = transpose_controls<1>(),
                   kRound2 = transpose_controls<2>();

inline Zmm control(const Controls &s, int h) {
    return _mm512_load_si512(s.c[h]);
}

// Word k of block p[i] into lane i of m[k].
inline void load_blocks(const unsigned char *const (&p)[kMultiMessages],
                        Zmm (&m)[8]) {
    // r[q]: messages 2q and 2q + 1, eight words each.
    Zmm r[8];
    for (int q = 0; q < 8; ++q)
        r[q] = _mm512_inserti64x4(
            _mm512_castsi256_si512(_mm256_loadu_si256(
                reinterpret_cast<const __m256i *>(p[2 * q]))),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p[2 * q + 1])),
            1);
    // r1[q][h]: words 4h..4h+3 of messages 4q..4q+3.
    Zmm r1[4][2];
    for (int q = 0; q < 4; ++q)
        for (int h = 0; h < 2; ++h)
            r1[q][h] = _mm512_permutex2var_epi32(r[2 * q], control(kRound0, h),
                                                 r[2 * q + 1]);
    // r2[g][h][i]: words 4h+2i, 4h+2i+1 of messages 8g..8g+7.
    Zmm r2[2][2][2];
    for (int g = 0; g < 2; ++g)
        for (int h = 0; h < 2; ++h)
            for (int i = 0; i < 2; ++i)
                r2[g][h][i] = _mm512_permutex2var_epi32(
                    r1[2 * g][h], control(kRound1, i), r1[2 * g + 1][h]);
    for (int h = 0; h < 2; ++h)
        for (int i = 0; i < 2; ++i)
            for (int w = 0; w < 2; ++w)
                m[4 * h + 2 * i + w] = _mm512_permutex2var_epi32(
                    r2[0][h][i], control(kRound2, w), r2[1][h][i]);
}

} // namespace

void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n) {
    if (count > kMultiMessages)
        count = kMultiMessages;
    const RoundTables t = derive_tables(s);
    // Lanes without a message step a zero block from a zero chain.
    alignas(64) static constexpr unsigned char zero[32] = {};
    const unsigned char *p[kMultiMessages];
    std::size_t stride[kMultiMessages];
    alignas(64) uint32_t words[8][kMultiMessages] = {};
    for (std::size_t i = 0; i < kMultiMessages; ++i) {
        const bool used = i < count;
        p[i] = used ? blocks[i] : zero;
        stride[i] = used ? 32 : 0;
        for (int k = 0; k < 8; ++k)
            words[k][i] = used ? h[i][k] : 0;
    }
    Zmm hv[8];
    for (int k = 0; k < 8; ++k)
        hv[k] = _mm512_load_si512(words[k]);
    for (; n > 0; --n) {
        Zmm m[8];
        load_blocks(p, m);
        step(hv, m, t);
        for (std::size_t i = 0; i < kMultiMessages; ++i)
            p[i] += stride[i];
    }
    for (int k = 0; k < 8; ++k)
        _mm512_store_si512(words[k], hv[k]);
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            h[i][k] = words[k][i];
    wipe(words, sizeof words);
}

} // namespace velmoran::internal::avx512
