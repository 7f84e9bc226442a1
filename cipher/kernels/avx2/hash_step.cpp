// AVX2 kernel for the hash: the whole step over a run of message blocks,
// the chaining value held in vector registers from one block to the next.
//
// One step is a chain: keys from H, four encryptions, psi back into H. The
// encryptions (one per 32-bit lane, each under its own key) are most of it,
// so everything around them is arranged to add little to the chain:
// H is held as its even words and its odd words, so lane j of the two is
// the block that encryption j starts from; keys and psi are worked out on
// those as hash_step_parts.hpp describes, psi^61(psi(M) ^ H) while the
// rounds run.
//
// Each of the eight 4-bit S-boxes is a vpshufb lookup into its stored row
// over all bytes; constant byte blends then keep, in each byte, the lookups
// of that byte's own two rows. No memory is indexed by key or data.
//
// As in the bulk kernel, only intrinsics and functions of internal linkage
// (this file's and hash_step_parts.hpp's) are used, so no inline function
// shared with other files is built with -mavx2.
#include <immintrin.h>

#include <utility>

#include "kernels/avx2/hash_step_parts.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal::avx2 {

namespace {

// ---- the encryptions --------------------------------------------------------

struct NibbleTables {
    Xmm low[4], high[4]; // byte m: S(2m+1) for its low nibble, S(2m+2) << 4
};

NibbleTables derive_tables(const Sbox &s) {
    NibbleTables t;
    for (int m = 0; m < 4; ++m) {
        // Entries are below 16, so the 16-bit shift keeps each in its byte.
        t.low[m] = loadu(s.rows[row_of_nibble(2 * m)]);
        t.high[m] = _mm_slli_epi16(loadu(s.rows[row_of_nibble(2 * m + 1)]), 4);
    }
    return t;
}

// One round in each lane: b ^= f(a + k).
inline Xmm round(Xmm a, Xmm b, Xmm k, const NibbleTables &t) {
    const Xmm nibble = _mm_set1_epi8(0x0f);
    const Xmm x = _mm_add_epi32(a, k);
    const Xmm lo = _mm_and_si128(x, nibble);
    const Xmm hi = _mm_and_si128(_mm_srli_epi32(x, 4), nibble);
    // part[m] is right in byte m of each word and ignored elsewhere.
    Xmm part[4];
#pragma GCC unroll 4
    for (int m = 0; m < 4; ++m)
        part[m] = _mm_or_si128(_mm_shuffle_epi8(t.low[m], lo),
                               _mm_shuffle_epi8(t.high[m], hi));
    // Blends take the second operand where the mask byte's top bit is set:
    // byte 1 from part 1, byte 3 from part 3, then bytes 2-3 from that.
    const Xmm byte1 = _mm_set1_epi32(0x0000ff00);
    const Xmm byte3 = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const Xmm bytes23 = _mm_set1_epi32(static_cast<int>(0xffff0000u));
    const Xmm y =
        _mm_blendv_epi8(_mm_blendv_epi8(part[0], part[1], byte1),
                        _mm_blendv_epi8(part[2], part[3], byte3), bytes23);
    const Xmm rotated =
        _mm_or_si128(_mm_slli_epi32(y, 11), _mm_srli_epi32(y, 21));
    return _mm_xor_si128(b, rotated);
}

// Rounds `from` to `to` (0..31) of lane j of (a, b), under the key whose
// words are lane j of k.
inline void rounds(Xmm &a, Xmm &b, const Xmm (&k)[8], const NibbleTables &t,
                   int from, int to) {
    // Unrolled in part only, so that the compiler keeps the off-chain work
    // where the caller placed it, after the first rounds.
#pragma GCC unroll 4
    for (int r = from; r < to; r += 2) {
        b = round(a, b, k[kEncryptOrder.key[r]], t);
        a = round(b, a, k[kEncryptOrder.key[r + 1]], t);
    }
}

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    const NibbleTables t = derive_tables(s);
    Xmm h_even = even_words(loadu(h), loadu(h + 4)),
        h_odd = odd_words(loadu(h), loadu(h + 4));
    for (; n > 0; --n, blocks += 32) {
        const Xmm m_lo = loadu(blocks), m_hi = loadu(blocks + 16);
        Xmm k[8];
        step_key_columns(h_even, h_odd, m_lo, m_hi, k);

        // The first rounds go ahead of the work that does not wait for
        // them: the CPU runs ready instructions oldest first, and that work
        // would otherwise hold up the rounds' chain.
        Xmm a = h_even, b = h_odd;
        rounds(a, b, k, t, 0, 8);
        Xmm share_lo, share_hi;
        chain_share(h_even, h_odd, m_lo, m_hi, share_lo, share_hi);
        rounds(a, b, k, t, 8, 32);
        next_chain(a, b, share_lo, share_hi, h_even, h_odd);
    }
    _mm_storeu_si128(reinterpret_cast<Xmm *>(h),
                     _mm_unpacklo_epi32(h_even, h_odd));
    _mm_storeu_si128(reinterpret_cast<Xmm *>(h + 4),
                     _mm_unpackhi_epi32(h_even, h_odd));
}

} // namespace velmoran::internal::avx2
