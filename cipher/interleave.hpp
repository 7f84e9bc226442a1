// N independent blocks through the 32 rounds side by side. One block's
// rounds form a chain of dependent table lookups; interleaving N chains
// fills the gaps of that chain with the others' work.
#pragma once

#include <cstddef>

#include "gost_core.hpp"

namespace velmoran {

// b ^ f(x) for a lane, with t the four expanded tables (T0 first). Unlike
// round_into it has no ordering barrier: with several lanes the bound is
// instruction throughput, not one round's latency. The indices are taken
// from a 64-bit copy of x so that each table's offset folds into the load's
// address instead of costing an add of its own.
inline uint32_t lane_round(const unsigned char *t, uint32_t b, uint32_t x) {
    const uint64_t w = x;
    const std::size_t i0 = w & 0xff, i1 = (w >> 8) & 0xff, i2 = (w >> 16) & 0xff,
                      i3 = w >> 24;
    const uint32_t p0 = uint32_t(t[3 * 256 + i0]) << 11;
    const uint32_t p1 = uint32_t(t[2 * 256 + i1]) << 19;
    const uint32_t p2 = rotl32(uint32_t(t[256 + i2]), 27);
    const uint32_t p3 = uint32_t(t[i3]) << 3;
    return b ^ p0 ^ p1 ^ p2 ^ p3;
}

// Lane j runs under key_of(j); on return lane j's output block is
// (b[j], a[j]), as for encrypt_words. Rounds take K0..K7 three times then
// K7..K0 to encrypt, K0..K7 then K7..K0 three times to decrypt.
//
// Only the lanes are unrolled, not the rounds: all 32 rounds of four lanes
// unrolled came to some 15 KB of code, more than the decoded-op cache
// holds, and ran at two thirds of the speed of the rolled loop.
template <int N, bool Decrypt, typename KeyOf>
inline void crypt_lanes(uint32_t (&a)[N], uint32_t (&b)[N], KeyOf key_of) {
    // Work on local copies: stores to a or b could alias the key, which
    // would force a store and reload on every round's critical path.
    uint32_t x[N], y[N];
    for (int j = 0; j < N; ++j) {
        x[j] = a[j];
        y[j] = b[j];
    }
    const unsigned char *t = &expanded[0][0];
    const auto two_rounds = [&](int k0, int k1) {
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            y[j] = lane_round(t, y[j], x[j] + key_of(j).k[k0]);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            x[j] = lane_round(t, x[j], y[j] + key_of(j).k[k1]);
    };
    const int forward_passes = Decrypt ? 1 : 3;
    for (int pass = 0; pass < forward_passes; ++pass)
        for (int i = 0; i < 8; i += 2)
            two_rounds(i, i + 1);
    for (int pass = forward_passes; pass < 4; ++pass)
        for (int i = 7; i > 0; i -= 2)
            two_rounds(i, i - 1);
    for (int j = 0; j < N; ++j) {
        a[j] = x[j];
        b[j] = y[j];
    }
}

} // namespace velmoran
