// The counters of the gamma modes. Each is a step over the 8-byte counter
// block, and fill() writes the next n counter blocks (the blocks to be
// encrypted into gamma) and leaves the counter where the next call goes on.
//
// - LegacyOfbCounter: the legacy OFB counter; both words add their constant
//   with end-around carry (addition modulo 2^32 - 1, where 0xFFFFFFFF
//   stands for itself), and each gamma block is the encryption of the
//   counter after its step.
// - StandardCounter: the standard's gamma mode; the first word adds
//   0x01010101 modulo 2^32, the second 0x01010104 modulo 2^32 - 1, likewise
//   stepped before each block.
// - BigEndianCounter: the counters of GOST R 34.13 CTR and of MGM, the
//   block read as a big-endian 64-bit integer and stepped after each block
//   (the first block is the counter as it is): CTR adds 1 modulo 2^64,
//   MGM's Y adds 1 to its right half modulo 2^32, its Z 1 to its left half
//   modulo 2^32.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"

namespace velmoran::internal {

inline uint32_t add_end_around(uint32_t x, uint32_t c) {
    uint32_t s = x + c;
    return s + (s < c ? 1u : 0u);
}

inline uint32_t ofb_step0(uint32_t w) { return add_end_around(w, 0x01010101u); }
inline uint32_t ofb_step1(uint32_t w) { return add_end_around(w, 0x01010104u); }

// Four lanes of a counter word, a vector GCC lowers to the target's
// registers (SSE2 on x86-64), and the same lanes as signed words.
using Lanes = uint32_t __attribute__((vector_size(16)));
using SignedLanes = int32_t __attribute__((vector_size(16)));

// A counter word that adds C modulo 2^32 at each step; k steps add k C.
// Its lanes are the words themselves (kBias 0).
template <uint32_t C> struct WrappingWord {
    static constexpr uint32_t kBias = 0;
    static uint32_t add(uint32_t x, uint32_t d) { return x + d; }
    static Lanes add(Lanes x, Lanes d) { return x + d; }
    static constexpr uint32_t steps(uint32_t k) { return k * C; }
};

// A counter word that adds C with end-around carry at each step. After a
// step the word is the residue of x + C modulo 2^32 - 1 in 1..2^32 - 1, so
// k steps at once are one end-around addition of k C modulo 2^32 - 1,
// for any k whose k C is not a multiple of 2^32 - 1 (k below 255 for the
// constants here).
template <uint32_t C> struct EndAroundWord {
    // As add_end_around for d below 2^32 - 1: the carry out of the 64-bit
    // sum is added back in, with no compare for the vectorizer to emulate.
    static uint32_t add(uint32_t x, uint32_t d) {
        const uint64_t s = uint64_t(x) + d;
        return static_cast<uint32_t>(s) + static_cast<uint32_t>(s >> 32);
    }
    // The lanes hold the words XOR kBias, so that an unsigned compare is a
    // signed one (which SSE2 has) and the step's chain is add, compare,
    // subtract. A lane's compare is -1 where the sum wrapped: subtracting
    // it adds the carry back in.
    static constexpr uint32_t kBias = 0x80000000u;
    static Lanes add(Lanes x, Lanes d) {
        const Lanes s = x + d;
        const Lanes biased_d = d ^ kBias;
        return s -
               reinterpret_cast<Lanes>(reinterpret_cast<SignedLanes>(s) <
                                       reinterpret_cast<SignedLanes>(biased_d));
    }
    static constexpr uint32_t steps(uint32_t k) {
        return static_cast<uint32_t>(uint64_t(k) * C % 0xffffffffu);
    }
};

// Both words stepped before each block. fill() makes counter block i from
// the start directly, in eight lanes one step apart that then move eight
// steps at a time, so the blocks of a run form no chain of dependent
// steps, and the lanes run side by side in vector registers. The loop ends
// on the run's length, never on a counter word, which may be secret.
template <class Word0, class Word1> struct WordCounter {
    // fill() writes at most this many blocks a call.
    static constexpr std::size_t kMaxBlocks = 128;

    static void fill(unsigned char *ctr, unsigned char *out, std::size_t n) {
        const uint32_t c0 = load32(ctr), c1 = load32(ctr + 4);
        // Lanes j and j + 4 of each word: blocks j and j + 4 of a group,
        // each word XOR its kBias, as the lanes' add takes it.
        Lanes w0[2], w1[2];
        for (int h = 0; h < 2; ++h)
            for (int j = 0; j < 4; ++j) {
                const auto k = static_cast<uint32_t>(4 * h + j + 1);
                w0[h][j] = Word0::add(c0, Word0::steps(k)) ^ Word0::kBias;
                w1[h][j] = Word1::add(c1, Word1::steps(k)) ^ Word1::kBias;
            }
        const Lanes step0 = Lanes{} + Word0::steps(8),
                    step1 = Lanes{} + Word1::steps(8);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            for (int h = 0; h < 2; ++h) {
                store_blocks(out + 8 * (i + 4 * h), w0[h], w1[h]);
                w0[h] = Word0::add(w0[h], step0);
                w1[h] = Word1::add(w1[h], step1);
            }
        }
        for (std::size_t j = 0; i + j < n; ++j) {
            store32(out + 8 * (i + j), w0[j / 4][j % 4] ^ Word0::kBias);
            store32(out + 8 * (i + j) + 4, w1[j / 4][j % 4] ^ Word1::kBias);
        }
        const auto k = static_cast<uint32_t>(n);
        store32(ctr, Word0::add(c0, Word0::steps(k)));
        store32(ctr + 4, Word1::add(c1, Word1::steps(k)));
    }

  private:
    // Four blocks: lane j of w0 and of w1 (XOR their kBias) make block j.
    static void store_blocks(unsigned char *out, Lanes w0, Lanes w1) {
        w0 ^= Word0::kBias;
        w1 ^= Word1::kBias;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        const Lanes low = __builtin_shufflevector(w0, w1, 0, 4, 1, 5);
        const Lanes high = __builtin_shufflevector(w0, w1, 2, 6, 3, 7);
        __builtin_memcpy(out, &low, 16);
        __builtin_memcpy(out + 16, &high, 16);
#else
        for (int j = 0; j < 4; ++j) {
            store32(out + 8 * j, w0[j]);
            store32(out + 8 * j + 4, w1[j]);
        }
#endif
    }
};

// Block i is Step::at(c, i) from the run's start c, made kLanes blocks apart
// as WordCounter's are (at(at(c, a), b) = at(c, a + b)): no chain between
// blocks, and the loop's end test on a count of its own, not on the
// counter, which MGM keeps secret. The counter stays big-endian in ctr;
// the blocks are written big-endian, or (Reversed) byte-reversed, as
// Magma's bulk call hands them to the kernels (MagmaCounterCipher). The
// lanes are explicit vectors of two counters, stored as they are made:
// over scalar lanes GCC 12 at -O3 writes wrong blocks for this loop (the
// counter test shows it), and a group gathered to be copied out in wider
// words makes the copy wait on stores that cannot forward to it.
template <class Step, bool Reversed = false> struct BigEndianCounter {
    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kMaxBlocks = SIZE_MAX;

    static void fill(unsigned char *ctr, unsigned char *out, std::size_t n) {
        uint64_t c;
        __builtin_memcpy(&c, ctr, 8);
        c = __builtin_bswap64(c);
        Pair w[kLanes / 2];
        for (std::size_t v = 0; v < kLanes / 2; ++v)
            w[v] = Step::at(Pair{} + c, Pair{2 * v, 2 * v + 1});
        const Pair step = Pair{} + kLanes;
        std::size_t i = 0;
        for (; i + kLanes <= n; i += kLanes)
            for (std::size_t v = 0; v < kLanes / 2; ++v) {
                store_pair(out + 8 * (i + 2 * v), w[v]);
                w[v] = Step::at(w[v], step);
            }
        for (std::size_t j = 0; i + j < n; ++j)
            store_block(out + 8 * (i + j), w[j / 2][j % 2]);
        c = __builtin_bswap64(Step::at(c, uint64_t{n}));
        __builtin_memcpy(ctr, &c, 8);
    }

  private:
    using Pair = uint64_t __attribute__((vector_size(16)));
    using PairBytes = unsigned char __attribute__((vector_size(16)));

    static void store_pair(unsigned char *out, Pair w) {
        if constexpr (Reversed) {
            __builtin_memcpy(out, &w, 16);
        } else {
            const PairBytes b = __builtin_shufflevector(
                reinterpret_cast<PairBytes>(w), reinterpret_cast<PairBytes>(w),
                7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
            __builtin_memcpy(out, &b, 16);
        }
    }
    static void store_block(unsigned char *out, uint64_t w) {
        const uint64_t b = Reversed ? w : __builtin_bswap64(w);
        __builtin_memcpy(out, &b, 8);
    }
};

// The counter i steps after c, on one counter or on a pair of lanes.
struct AddWhole {
    template <class T> static T at(T c, T i) { return c + i; }
};
struct AddRight {
    template <class T> static T at(T c, T i) {
        return (c & 0xffffffff00000000u) | ((c + i) & 0xffffffffu);
    }
};
struct AddLeft {
    template <class T> static T at(T c, T i) { return c + (i << 32); }
};

using MagmaCounter = BigEndianCounter<AddWhole>;
using MgmYCounter = BigEndianCounter<AddRight>;
using MgmZCounter = BigEndianCounter<AddLeft>;
using ReversedMagmaCounter = BigEndianCounter<AddWhole, true>;
using ReversedMgmYCounter = BigEndianCounter<AddRight, true>;
using ReversedMgmZCounter = BigEndianCounter<AddLeft, true>;

using LegacyOfbCounter =
    WordCounter<EndAroundWord<0x01010101u>, EndAroundWord<0x01010104u>>;
using StandardCounter =
    WordCounter<WrappingWord<0x01010101u>, EndAroundWord<0x01010104u>>;

} // namespace velmoran::internal
