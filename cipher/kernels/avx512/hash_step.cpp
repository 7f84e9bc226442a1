// AVX-512 kernel for the hash: the whole step over a run of message blocks,
// the chaining value held in vector registers from one block to the next.
//
// The layout is the AVX2 step's (avx2/hash_step.cpp): H as its even and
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
// Only intrinsics, this file's own functions and the internal-linkage
// helpers of word_round.hpp (the round and its tables) and hash_step_parts.hpp
// (keys and psi) are used here, so no inline function shared with files
// built otherwise is compiled with the AVX-512 flags.
#include <utility>

#include "kernels/avx512/word_round.hpp"
#include "kernels/avx2/hash_step_parts.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal::avx512 {

namespace {

inline Zmm widen(Xmm x) { return _mm512_castsi128_si512(x); }
inline Xmm narrow(Zmm x) { return _mm512_castsi512_si128(x); }

// Rounds `from` to `to` (0..31) of lane j of (a, b), under the key whose
// words are lane j of k.
inline void rounds(Zmm &a, Zmm &b, const Zmm (&k)[8], const RoundTables &t,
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
    const RoundTables t = derive_tables(s);
    Xmm h_even = even_words(loadu(h), loadu(h + 4)),
        h_odd = odd_words(loadu(h), loadu(h + 4));
    for (; n > 0; --n, blocks += 32) {
        const Xmm m_lo = loadu(blocks), m_hi = loadu(blocks + 16);
        Xmm k128[8];
        step_key_columns(h_even, h_odd, m_lo, m_hi, k128);
        Zmm k[8];
        for (int c = 0; c < 8; ++c)
            k[c] = widen(k128[c]);

        // The first rounds go ahead of the work that does not wait for
        // them: the CPU runs ready instructions oldest first, and that work
        // would otherwise hold up the rounds' chain.
        Zmm a = widen(h_even), b = widen(h_odd);
        rounds(a, b, k, t, 0, 8);
        Xmm share_lo, share_hi;
        chain_share(h_even, h_odd, m_lo, m_hi, share_lo, share_hi);
        rounds(a, b, k, t, 8, 32);
        next_chain(narrow(a), narrow(b), share_lo, share_hi, h_even, h_odd);
    }
    _mm_storeu_si128(reinterpret_cast<Xmm *>(h),
                     _mm_unpacklo_epi32(h_even, h_odd));
    _mm_storeu_si128(reinterpret_cast<Xmm *>(h + 4),
                     _mm_unpackhi_epi32(h_even, h_odd));
}

} // namespace velmoran::internal::avx512
