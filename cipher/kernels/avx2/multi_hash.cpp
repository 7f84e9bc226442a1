// AVX2 multi-buffer hash kernel: the steps of 16 messages at once,
// byte-sliced.
//
// A 16-byte slice holds one byte of a 256-bit value for all 16 messages
// (byte i of the slice is message i's). On slices, every byte-wise part of
// the step is a renaming or a XOR of whole slices:
// - key generation: the part shift A and the byte transposition P only
//   move bytes, so the keys cost the XORs of A and of the key's sources;
// - psi^n maps halves to XORs of halves, so on slices each output byte is a
//   XOR of input bytes.
// The four encryptions run as two sets of 32 blocks, a 32-byte register
// holding one byte of encryption j for the 16 messages in its low half and
// of encryption j + 2 in its high half: the byte-sliced rounds of
// byte_sliced_round.hpp, with the key bytes sliced too (each block has its own
// key). The eight 4-bit S-boxes are vpshufb lookups into the set's rows, so
// no memory is indexed by a chaining value or a message, and nothing
// branches on them.
//
// Only intrinsics, this file's own functions and byte_sliced_round.hpp's (of
// which this file compiles its own copy) are used here: an inline function
// shared with other files, compiled with -mavx2 here, could be the copy the
// linker keeps for all of them.
#include <immintrin.h>

#include <utility>

#include "kernels/avx2/byte_sliced_round.hpp"
#include "kernels/kernels.hpp"
#include "kernels/multi_hash.hpp"
#include "core/psi.hpp"
#include "core/round_schedule.hpp"

namespace velmoran::internal::avx2 {

namespace {

using Xmm = __m128i;

// A 256-bit value of every message as slices, byte 0 first.
struct Slices {
    Xmm b[32];
};

inline Ymm join(Xmm low, Xmm high) { return _mm256_set_m128i(high, low); }
inline Xmm low_half(Ymm v) { return _mm256_castsi256_si128(v); }
inline Xmm high_half(Ymm v) { return _mm256_extracti128_si256(v, 1); }

// ---- key generation ---------------------------------------------------------

// A: parts y1..y4 (bytes 8r..8r+7) become y2, y3, y4, y1 xor y2.
inline void shift_parts(Slices &v) {
    Xmm y0[8];
    for (int c = 0; c < 8; ++c)
        y0[c] = v.b[c];
    for (int i = 0; i < 24; ++i)
        v.b[i] = v.b[i + 8];
    for (int c = 0; c < 8; ++c)
        v.b[24 + c] = _mm_xor_si128(y0[c], v.b[c]);
}

// The key words of set e (encryptions e and e + 2): key[c] byte r of
// encryption j is byte 8r + c of w[j] (the transposition P), where key j
// comes from w[j] = A^j(H) ^ A^(2j)(M), with C3 added to the chain's side
// before the third.
inline void step_keys(const Slices &h, const Slices &m,
                      KeyBytes (&keys)[2][8]) {
    Slices u = h, v = m, w[4];
    for (int j = 0; j < 4; ++j) {
        if (j > 0) {
            shift_parts(u);
            shift_parts(v);
            shift_parts(v);
        }
        if (j == 2)
            for (int i = 0; i < 32; ++i)
                if ((kC3[i / 8] >> (8 * (i % 8))) & 0xff)
                    u.b[i] = _mm_xor_si128(
                        u.b[i], _mm_set1_epi8(static_cast<char>(
                                    (kC3[i / 8] >> (8 * (i % 8))) & 0xff)));
        for (int i = 0; i < 32; ++i)
            w[j].b[i] = _mm_xor_si128(u.b[i], v.b[i]);
    }
    const Ymm one = _mm256_set1_epi8(1);
    for (int e = 0; e < 2; ++e)
        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 4; ++r) {
                const Ymm k = join(w[e].b[8 * r + c], w[e + 2].b[8 * r + c]);
                keys[e][c].k[r] = k;
                keys[e][c].k_plus1[r] = _mm256_add_epi8(k, one);
            }
}

// ---- psi --------------------------------------------------------------------

// out = M(x) on slices: byte 2i (2i + 1) of the output is the XOR of bytes
// 2j (2j + 1) of the input over the halves j in row i. out must not be x.
template <HalfMap M, int I, std::size_t... J>
inline Xmm output_byte(const Slices &x, int odd, std::index_sequence<J...>) {
    Xmm acc = _mm_setzero_si128();
    ((acc =
          ((M.rows[I] >> J) & 1) ? _mm_xor_si128(acc, x.b[2 * J + odd]) : acc),
     ...);
    return acc;
}

template <HalfMap M, std::size_t... I>
inline void apply_rows(const Slices &x, Slices &out,
                       std::index_sequence<I...>) {
    ((out.b[2 * I] = output_byte<M, I>(x, 0, std::make_index_sequence<16>{}),
      out.b[2 * I + 1] =
          output_byte<M, I>(x, 1, std::make_index_sequence<16>{})),
     ...);
}

template <HalfMap M> inline void apply(const Slices &x, Slices &out) {
    apply_rows<M>(x, out, std::make_index_sequence<16>{});
}

// psi^61(psi(psi^12(S) ^ M) ^ H), the fewest XORs of the forms.
constexpr HalfMap kPsi12 = psi_power(12), kPsi1 = psi_power(1),
                  kPsi61 = psi_power(61);

// ---- the step ---------------------------------------------------------------

inline void step(Slices &h, const Slices &m, const RoundTables &t) {
    KeyBytes keys[2][8];
    step_keys(h, m, keys);
    // Set e: encryption e in the low halves, e + 2 in the high; encryption
    // j starts from words 2j, 2j + 1 of H, bytes 8j..8j+7.
    Ymm a[2][4], b[2][4];
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < 4; ++i) {
            a[e][i] = join(h.b[8 * e + i], h.b[8 * e + 16 + i]);
            b[e][i] = join(h.b[8 * e + 4 + i], h.b[8 * e + 20 + i]);
        }
    for (int r = 0; r < kRounds; r += 2) {
        for (int e = 0; e < 2; ++e)
            round(a[e], b[e], keys[e][kEncryptOrder.key[r]], t);
        for (int e = 0; e < 2; ++e)
            round(b[e], a[e], keys[e][kEncryptOrder.key[r + 1]], t);
    }
    // Encryption j's output block (b, a) is bytes 8j..8j+7 of S.
    Slices s, x;
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < 4; ++i) {
            s.b[8 * e + i] = low_half(b[e][i]);
            s.b[8 * e + 16 + i] = high_half(b[e][i]);
            s.b[8 * e + 4 + i] = low_half(a[e][i]);
            s.b[8 * e + 20 + i] = high_half(a[e][i]);
        }
    apply<kPsi12>(s, x);
    for (int i = 0; i < 32; ++i)
        x.b[i] = _mm_xor_si128(x.b[i], m.b[i]);
    apply<kPsi1>(x, s);
    for (int i = 0; i < 32; ++i)
        s.b[i] = _mm_xor_si128(s.b[i], h.b[i]);
    apply<kPsi61>(s, h);
}

// ---- messages into slices ---------------------------------------------------

// Transposes 16 rows of 32 bytes (row i: message i's block) into slices:
// four rounds of unpacking, each interleaving pairs of rows at twice the
// width of the last, within each 16-byte half.
inline void load_blocks(const unsigned char *const (&p)[kMultiMessages],
                        Slices &m) {
    Ymm r[16], t[16];
    for (int i = 0; i < 16; ++i)
        r[i] = _mm256_loadu_si256(reinterpret_cast<const Ymm *>(p[i]));
    for (int i = 0; i < 8; ++i) {
        t[i] = _mm256_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        t[i + 8] = _mm256_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        r[i] = _mm256_unpacklo_epi16(t[2 * i], t[2 * i + 1]);
        r[i + 8] = _mm256_unpackhi_epi16(t[2 * i], t[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        t[i] = _mm256_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
        t[i + 8] = _mm256_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
        r[i] = _mm256_unpacklo_epi64(t[2 * i], t[2 * i + 1]);
        r[i + 8] = _mm256_unpackhi_epi64(t[2 * i], t[2 * i + 1]);
    }
    // Register q now holds byte position pos(q) of all rows, in row order,
    // in each half; the halves are bytes 0-15 and 16-31.
    for (int q = 0; q < 16; ++q) {
        const int pos =
            (q & 8) >> 3 | (q & 4) >> 1 | (q & 2) << 1 | (q & 1) << 3;
        m.b[pos] = low_half(r[q]);
        m.b[16 + pos] = high_half(r[q]);
    }
}

} // namespace

void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n) {
    if (count > kMultiMessages)
        count = kMultiMessages;
    const RoundTables t = derive_tables(s);
    // Lanes without a message step a zero block from a zero chain.
    static constexpr unsigned char zero[32] = {};
    const unsigned char *p[kMultiMessages];
    std::size_t stride[kMultiMessages];
    alignas(16) unsigned char bytes[32][kMultiMessages] = {};
    for (std::size_t i = 0; i < kMultiMessages; ++i) {
        const bool used = i < count;
        p[i] = used ? blocks[i] : zero;
        stride[i] = used ? 32 : 0;
        for (int k = 0; used && k < 32; ++k)
            bytes[k][i] =
                static_cast<unsigned char>(h[i][k / 4] >> (8 * (k % 4)));
    }
    Slices hs;
    for (int k = 0; k < 32; ++k)
        hs.b[k] = _mm_load_si128(reinterpret_cast<const Xmm *>(bytes[k]));
    for (; n > 0; --n) {
        Slices m;
        load_blocks(p, m);
        step(hs, m, t);
        for (std::size_t i = 0; i < kMultiMessages; ++i)
            p[i] += stride[i];
    }
    for (int k = 0; k < 32; ++k)
        _mm_store_si128(reinterpret_cast<Xmm *>(bytes[k]), hs.b[k]);
    for (std::size_t i = 0; i < count; ++i)
        for (int k = 0; k < 8; ++k)
            h[i][k] = uint32_t(bytes[4 * k][i]) |
                      uint32_t(bytes[4 * k + 1][i]) << 8 |
                      uint32_t(bytes[4 * k + 2][i]) << 16 |
                      uint32_t(bytes[4 * k + 3][i]) << 24;
    wipe(bytes, sizeof bytes);
}

} // namespace velmoran::internal::avx2
