// N independent blocks through the 32 rounds side by side. One block's
// rounds form a chain of dependent table lookups; interleaving N chains
// fills the gaps of that chain with the others' work.
#pragma once

#include "gost_core.hpp"

namespace velmoran {

// Key word used by round r (0..31): K0..K7 three times then K7..K0 to
// encrypt; K0..K7 then K7..K0 three times to decrypt.
template <bool Decrypt> constexpr int key_word_of_round(int r) {
    if (Decrypt)
        return r < 8 ? r : 7 - (r & 7);
    return r < 24 ? (r & 7) : 7 - (r & 7);
}

// Lane j runs under key_of(j); on return lane j's output block is
// (b[j], a[j]), as for encrypt_words.
template <int N, bool Decrypt, typename KeyOf>
inline void crypt_lanes(uint32_t (&a)[N], uint32_t (&b)[N], KeyOf key_of) {
    // Work on local copies: stores to a or b could alias the key, which
    // would force a store and reload on every round's critical path.
    uint32_t x[N], y[N];
    for (int j = 0; j < N; ++j) {
        x[j] = a[j];
        y[j] = b[j];
    }
#pragma GCC unroll 32
    for (int r = 0; r < 32; r += 2) {
        const int k0 = key_word_of_round<Decrypt>(r);
        const int k1 = key_word_of_round<Decrypt>(r + 1);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            y[j] = round_into(y[j], x[j] + key_of(j).k[k0]);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            x[j] = round_into(x[j], y[j] + key_of(j).k[k1]);
    }
    for (int j = 0; j < N; ++j) {
        a[j] = x[j];
        b[j] = y[j];
    }
}

} // namespace velmoran
