// GOST_hashupdate for several contexts at once: each context's pending
// bytes are topped up and its odd blocks stepped on their own, and the
// blocks all messages have are stepped side by side by the multi-buffer
// kernel.
#include <cstddef>

#include "core/hash_sums.hpp"
#include "core/table_rounds.hpp"
#include "legacy/hash_context_fields.hpp"
#include "kernels/registry.hpp"
#include "kernels/multi_hash.hpp"
#include "velmoran.h"

namespace velmoran::internal {

namespace {

// One message's integer fields, as words, for the length of one call, and
// the blocks counted so far, which go into the bit count at the end.
struct Lane {
    uint32_t checksum[8], chain[8], bitcount[8];
    uint64_t blocks;
    unsigned char *ctx;
    const unsigned char *src;
    std::size_t left;
    uint32_t have;
};

void count_blocks(Lane &l, const unsigned char *blocks, std::size_t n) {
    add_blocks_to_checksum(l.checksum, blocks, n);
    l.blocks += n;
}

// The counted blocks into the bit count (mod 2^64, its low two words, as
// the single-message path keeps it).
void settle(Lane &l) {
    const uint64_t bits =
        (uint64_t(l.bitcount[1]) << 32 | l.bitcount[0]) + 256 * l.blocks;
    l.bitcount[0] = static_cast<uint32_t>(bits);
    l.bitcount[1] = static_cast<uint32_t>(bits >> 32);
}

} // namespace

void hash_update_multi(GOST_hashcontext *const *ctx,
                       const unsigned char *const *data, std::size_t count,
                       std::size_t len, MultiHashFn kernel, const Sbox &set) {
    if (count > kMultiMessages)
        count = kMultiMessages;
    Lane lanes[kMultiMessages];
    std::size_t common = len / 32;
    for (std::size_t i = 0; i < count; ++i) {
        Lane &l = lanes[i];
        l = Lane{};
        l.ctx = reinterpret_cast<unsigned char *>(ctx[i]);
        load_words(l.ctx + kChecksum, l.checksum);
        load_words(l.ctx + kChain, l.chain);
        load_words(l.ctx + kBitcount, l.bitcount);
        l.src = data[i];
        l.left = len;
        l.have = pending_count(l.ctx);
        if (l.have > 0) {
            unsigned char *pending = l.ctx + kPending;
            for (; l.have < 32 && l.left > 0; --l.left)
                pending[l.have++] = *l.src++;
            if (l.have == 32) {
                count_blocks(l, pending, 1);
                hash_blocks(set, l.chain, pending, 1);
                l.have = 0;
            }
        }
        if (l.left / 32 < common)
            common = l.left / 32;
    }

    uint32_t chains[kMultiMessages][8] = {};
    const unsigned char *blocks[kMultiMessages] = {};
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 8; ++k)
            chains[i][k] = lanes[i].chain[k];
        blocks[i] = lanes[i].src;
    }
    kernel(set, chains, blocks, count, common);

    for (std::size_t i = 0; i < count; ++i) {
        Lane &l = lanes[i];
        for (int k = 0; k < 8; ++k)
            l.chain[k] = chains[i][k];
        // The whole blocks this message has beyond the common ones, then
        // what is left into pending (empty whenever bytes are left).
        const std::size_t whole = l.left / 32;
        count_blocks(l, l.src, whole);
        hash_blocks(set, l.chain, l.src + 32 * common, whole - common);
        l.src += 32 * whole;
        l.left -= 32 * whole;
        unsigned char *pending = l.ctx + kPending;
        for (std::size_t b = 0; b < l.left; ++b)
            pending[l.have + b] = l.src[b];
        settle(l);
        store_words(l.ctx + kChecksum, l.checksum);
        store_words(l.ctx + kChain, l.chain);
        store_words(l.ctx + kBitcount, l.bitcount);
        store32(l.ctx + kPendingCount, static_cast<uint32_t>(l.have + l.left));
    }
}

} // namespace velmoran::internal
