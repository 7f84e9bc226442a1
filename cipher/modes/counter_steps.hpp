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

// A counter word that adds C modulo 2^32 at each step; k steps add k C.
template <uint32_t C> struct WrappingWord {
    static uint32_t add(uint32_t x, uint32_t d) { return x + d; }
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
    static constexpr uint32_t steps(uint32_t k) {
        return static_cast<uint32_t>(uint64_t(k) * C % 0xffffffffu);
    }
};

// Both words stepped before each block. fill() makes counter block i from
// the start directly, kCounterLanes blocks apart, so the blocks of a run form
// no chain of dependent steps, and the compiler can run the lanes side by side.
template <class Word0, class Word1> struct WordCounter {
    static constexpr std::size_t kCounterLanes = 8;
    // fill() writes at most this many blocks a call.
    static constexpr std::size_t kMaxBlocks = 128;

    static void fill(unsigned char *ctr, unsigned char *out, std::size_t n) {
        const uint32_t c0 = load32(ctr), c1 = load32(ctr + 4);
        uint32_t w0[kCounterLanes], w1[kCounterLanes];
        for (std::size_t j = 0; j < kCounterLanes; ++j) {
            w0[j] = Word0::add(c0, Word0::steps(uint32_t(j + 1)));
            w1[j] = Word1::add(c1, Word1::steps(uint32_t(j + 1)));
        }
        // The step of a group, opaque to the optimiser, which would
        // otherwise end the loop on a compare of a counter word: a secret.
        uint32_t step0 = Word0::steps(kCounterLanes);
        asm("" : "+r"(step0));
        std::size_t i = 0;
        for (; i + kCounterLanes <= n; i += kCounterLanes) {
            for (std::size_t j = 0; j < kCounterLanes; ++j) {
                store32(out + 8 * (i + j), w0[j]);
                store32(out + 8 * (i + j) + 4, w1[j]);
                w0[j] = Word0::add(w0[j], step0);
                w1[j] = Word1::add(w1[j], Word1::steps(kCounterLanes));
            }
        }
        for (std::size_t j = 0; i + j < n; ++j) {
            store32(out + 8 * (i + j), w0[j]);
            store32(out + 8 * (i + j) + 4, w1[j]);
        }
        const auto k = static_cast<uint32_t>(n);
        store32(ctr, Word0::add(c0, Word0::steps(k)));
        store32(ctr + 4, Word1::add(c1, Word1::steps(k)));
    }
};

// Block i is Step(c, i) from the run's start c, made kLanes blocks apart as
// WordCounter's are (Step(Step(c, a), b) = Step(c, a + b)): no chain
// between blocks, and the loop's end test on a count of its own, not on
// the counter, which MGM keeps secret. The counter stays big-endian in
// ctr; the blocks are written big-endian, or (Reversed) byte-reversed, as
// Magma's bulk call hands them to the kernels (MagmaCounterCipher).
template <uint64_t (*Step)(uint64_t, uint64_t), bool Reversed = false>
struct BigEndianCounter {
    static constexpr std::size_t kLanes = 8;
    static constexpr std::size_t kMaxBlocks = SIZE_MAX;

    static void fill(unsigned char *ctr, unsigned char *out, std::size_t n) {
        uint64_t c;
        __builtin_memcpy(&c, ctr, 8);
        c = __builtin_bswap64(c);
        uint64_t w[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j)
            w[j] = Step(c, j);
        uint64_t blocks[kLanes];
        for (std::size_t i = 0; i < n; i += kLanes) {
            for (std::size_t j = 0; j < kLanes; ++j) {
                blocks[j] = Reversed ? w[j] : __builtin_bswap64(w[j]);
                w[j] = Step(w[j], kLanes);
            }
            __builtin_memcpy(out + 8 * i, blocks,
                             8 * (n - i < kLanes ? n - i : kLanes));
        }
        c = __builtin_bswap64(Step(c, n));
        __builtin_memcpy(ctr, &c, 8);
    }
};

// The counter i steps after c.
inline uint64_t add_whole(uint64_t c, uint64_t i) { return c + i; }
inline uint64_t add_right(uint64_t c, uint64_t i) {
    return (c & 0xffffffff00000000u) | static_cast<uint32_t>(c + i);
}
inline uint64_t add_left(uint64_t c, uint64_t i) { return c + (i << 32); }

using MagmaCounter = BigEndianCounter<add_whole>;
using MgmYCounter = BigEndianCounter<add_right>;
using MgmZCounter = BigEndianCounter<add_left>;
using ReversedMagmaCounter = BigEndianCounter<add_whole, true>;
using ReversedMgmYCounter = BigEndianCounter<add_right, true>;
using ReversedMgmZCounter = BigEndianCounter<add_left, true>;

using LegacyOfbCounter =
    WordCounter<EndAroundWord<0x01010101u>, EndAroundWord<0x01010104u>>;
using StandardCounter =
    WordCounter<WrappingWord<0x01010101u>, EndAroundWord<0x01010104u>>;

} // namespace velmoran::internal
