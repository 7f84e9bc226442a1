// GOST R 34.11-94 under the built-in set over a caller-owned 132-byte
// context, read and written byte by byte in its little-endian layout (no
// alignment needed).
#include "core/table_rounds.hpp"
#include "legacy/hash_context_fields.hpp"
#include "modes/hash_absorb.hpp"
#include "kernels/registry.hpp"
#include "velmoran.h"

#include <cstddef>

using namespace velmoran::internal;

static_assert(sizeof(GOST_hashcontext) == 132);
static_assert(offsetof(GOST_hashcontext, checksum) == 0);
static_assert(offsetof(GOST_hashcontext, chain) == 32);
static_assert(offsetof(GOST_hashcontext, bitcount) == 64);
static_assert(offsetof(GOST_hashcontext, pending) == 96);
static_assert(offsetof(GOST_hashcontext, pendingcount) == 128);

namespace {

// The integer fields of a context, as words, for the length of one call.
struct State {
    uint32_t checksum[8], chain[8], bitcount[8];
};

State load_state(const unsigned char *ctx) {
    State s;
    load_words(ctx + kChecksum, s.checksum);
    load_words(ctx + kChain, s.chain);
    load_words(ctx + kBitcount, s.bitcount);
    return s;
}

void store_state(unsigned char *ctx, const State &s) {
    store_words(ctx + kChecksum, s.checksum);
    store_words(ctx + kChain, s.chain);
    store_words(ctx + kBitcount, s.bitcount);
}

// The context keeps its bit count modulo 2^64, in the first two words.
void count_bits(State &s, uint64_t bits) {
    const uint64_t count =
        (uint64_t(s.bitcount[1]) << 32 | s.bitcount[0]) + bits;
    s.bitcount[0] = static_cast<uint32_t>(count);
    s.bitcount[1] = static_cast<uint32_t>(count >> 32);
}

// n whole blocks.
void absorb(const Sbox &set, State &s, const unsigned char *blocks,
            std::size_t n) {
    count_bits(s, 256 * uint64_t(n));
    absorb_blocks(set, hash_kernel(set), s.checksum, s.chain, blocks, n);
}

} // namespace

extern "C" void GOST_hashupdate(const void *data, int32_t len,
                                GOST_hashcontext *context) {
    const Sbox &set = builtin_sbox();
    auto *ctx = reinterpret_cast<unsigned char *>(context);
    const auto *src = static_cast<const unsigned char *>(data);
    uint32_t n = len > 0 ? static_cast<uint32_t>(len) : 0u;
    uint32_t have = pending_count(ctx);
    unsigned char *pending = ctx + kPending;

    while (have < 32 && n > 0) {
        pending[have++] = *src++;
        --n;
    }
    if (have < 32) {
        store32(ctx + kPendingCount, have);
        return;
    }

    State s = load_state(ctx);
    absorb(set, s, pending, 1);
    // Whole blocks straight from the caller's buffer; the last full block of
    // the call stays pending.
    const uint32_t run = n > 0 ? (n - 1) / 32 : 0;
    absorb(set, s, src, run);
    src += 32 * run;
    n -= 32 * run;
    for (uint32_t i = 0; i < n; ++i)
        pending[i] = src[i];
    store32(ctx + kPendingCount, n);
    store_state(ctx, s);
}

extern "C" void GOST_hashfinal(void *digest, GOST_hashcontext *context) {
    const Sbox &set = builtin_sbox();
    auto *ctx = reinterpret_cast<unsigned char *>(context);
    State s = load_state(ctx);
    const uint32_t have = pending_count(ctx);
    if (have > 0) {
        unsigned char *pending = ctx + kPending;
        for (uint32_t i = have; i < 32; ++i)
            pending[i] = 0;
        count_bits(s, 8 * have);
        absorb_blocks(set, hash_kernel(set), s.checksum, s.chain, pending, 1);
    }
    hash_length_and_checksum(set, s.chain, s.bitcount, s.checksum);
    store_state(ctx, s);
    if (digest != nullptr)
        store_words(static_cast<unsigned char *>(digest), s.chain);
}
