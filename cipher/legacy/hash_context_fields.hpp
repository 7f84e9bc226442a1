// The fields of a caller-owned GOST_hashcontext as the hash code reads and
// writes them: byte offsets into its 132 bytes, words in little-endian order
// (no alignment needed).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/table_rounds.hpp"
#include "velmoran.h"

namespace velmoran::internal {

constexpr std::size_t kChecksum = offsetof(GOST_hashcontext, checksum),
                      kChain = offsetof(GOST_hashcontext, chain),
                      kBitcount = offsetof(GOST_hashcontext, bitcount),
                      kPending = offsetof(GOST_hashcontext, pending),
                      kPendingCount = offsetof(GOST_hashcontext, pendingcount);

inline void load_words(const unsigned char *p, uint32_t w[8]) {
    for (int i = 0; i < 8; ++i)
        w[i] = load32(p + 4 * i);
}

inline void store_words(unsigned char *p, const uint32_t w[8]) {
    for (int i = 0; i < 8; ++i)
        store32(p + 4 * i, w[i]);
}

// The pending count of the context at ctx: a damaged count never makes us
// touch bytes outside pending.
inline uint32_t pending_count(const unsigned char *ctx) {
    const int32_t n = static_cast<int32_t>(load32(ctx + kPendingCount));
    return n < 0 ? 0u : n > 32 ? 32u : static_cast<uint32_t>(n);
}

} // namespace velmoran::internal
