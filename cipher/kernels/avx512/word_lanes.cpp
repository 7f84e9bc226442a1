// AVX-512 bulk kernel: 128 blocks per pass, words in 32-bit lanes.
//
// A register holds one word of 16 blocks, with the rounds of
// word_round.hpp. A round on one group of 16 blocks is a chain of
// dependent steps; a pass runs eight groups side by side so that each fills
// the others' waits, and a short last pass runs only as many groups as its
// blocks need. No memory address depends on the key or the data, and
// nothing branches on them: the kernel is free of cache-timing and branch
// leaks.
//
// Only intrinsics, this file's own functions and word_round.hpp's (of
// which this file compiles its own copy) are used here: an inline function
// shared with other files, compiled with the AVX-512 flags here, could be
// the copy the linker keeps for all of them.
#include "kernels/avx512/word_round.hpp"
#include "core/round_schedule.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal::avx512 {

namespace {

constexpr int kGroupBlocks = 16;
constexpr int kGroups = 8;
constexpr std::size_t kBlocks = kGroupBlocks * kGroups;

template <int G, bool Decrypt>
inline void rounds(Zmm (&a)[G], Zmm (&b)[G], const Zmm (&key)[8],
                   const RoundTables &t) {
    const RoundOrder &order = Decrypt ? kDecryptOrder : kEncryptOrder;
    for (int r = 0; r < kRounds; r += 2) {
        const Zmm &k0 = key[order.key[r]], &k1 = key[order.key[r + 1]];
        for (int g = 0; g < G; ++g)
            b[g] = round(a[g], b[g], k0, t);
        for (int g = 0; g < G; ++g)
            a[g] = round(b[g], a[g], k1, t);
    }
}

// G groups of 16 blocks (G at most 9); n (at most 16 G) of them are read
// and written.
template <int G, bool Decrypt>
void pass(const unsigned char *in, unsigned char *out, std::size_t n,
          const Zmm (&key)[8], const RoundTables &t) {
    const Zmm even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                       22, 24, 26, 28, 30);
    const Zmm odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
    const Zmm join_low = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                           21, 6, 22, 7, 23);
    const Zmm join_high = _mm512_add_epi32(join_low, _mm512_set1_epi32(8));
    // One bit per block of the pass that is there (n is public); register
    // i holds blocks 8i to 8i+7.
    const auto present = [n](std::size_t from) {
        return n >= from + 64 ? ~uint64_t{0}
               : n > from     ? (uint64_t{1} << (n - from)) - 1
                              : 0;
    };
    const uint64_t bits[3] = {present(0), present(64), present(128)};
    __mmask8 mask[2 * G];
    for (int i = 0; i < 2 * G; ++i)
        mask[i] = static_cast<__mmask8>(bits[i / 8] >> (8 * (i % 8)));
    Zmm a[G], b[G];
    for (int g = 0; g < G; ++g) {
        const Zmm v0 = _mm512_maskz_loadu_epi64(mask[2 * g], in + 128 * g);
        const Zmm v1 =
            _mm512_maskz_loadu_epi64(mask[2 * g + 1], in + 128 * g + 64);
        a[g] = _mm512_permutex2var_epi32(v0, even, v1);
        b[g] = _mm512_permutex2var_epi32(v0, odd, v1);
    }
    rounds<G, Decrypt>(a, b, key, t);
    // The output block is (b, a).
    for (int g = 0; g < G; ++g) {
        _mm512_mask_storeu_epi64(
            out + 128 * g, mask[2 * g],
            _mm512_permutex2var_epi32(b[g], join_low, a[g]));
        _mm512_mask_storeu_epi64(
            out + 128 * g + 64, mask[2 * g + 1],
            _mm512_permutex2var_epi32(b[g], join_high, a[g]));
    }
}

template <bool Decrypt>
void crypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                  std::size_t n, const Key &key) {
    const RoundTables t = derive_tables(s);
    Zmm key_words[8];
    for (int i = 0; i < 8; ++i)
        key_words[i] = _mm512_set1_epi32(static_cast<int>(key.k[i]));
    for (; n > kBlocks + kGroupBlocks;
         n -= kBlocks, in += 8 * kBlocks, out += 8 * kBlocks)
        pass<kGroups, Decrypt>(in, out, kBlocks, key_words, t);
    // The last blocks: as few groups as cover them, with the loads and
    // stores masked to the blocks there are. Up to one group over a full
    // pass joins it (CTR-ACPKM's section and its next key, for one), where
    // a pass of its own would wait on one group's chain alone.
    if (n > kBlocks)
        pass<kGroups + 1, Decrypt>(in, out, n, key_words, t);
    else if (n > 4 * kGroupBlocks)
        pass<8, Decrypt>(in, out, n, key_words, t);
    else if (n > 2 * kGroupBlocks)
        pass<4, Decrypt>(in, out, n, key_words, t);
    else if (n > kGroupBlocks)
        pass<2, Decrypt>(in, out, n, key_words, t);
    else if (n > 0)
        pass<1, Decrypt>(in, out, n, key_words, t);
    wipe(key_words, sizeof key_words);
}

} // namespace

void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks<false>(s, in, out, n, key);
}

void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks<true>(s, in, out, n, key);
}

} // namespace velmoran::internal::avx512
