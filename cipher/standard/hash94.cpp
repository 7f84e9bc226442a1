// GOST R 34.11-94 under a chosen S-box set, over a caller-owned context.
// Whole blocks go straight from the caller's buffer to the hash kernel; at
// most 31 bytes wait in the context for the next call.
#include "core/bytes.hpp"
#include "core/table_rounds.hpp"
#include "core/hash_sums.hpp"
#include "kernels/kernels.hpp"
#include "velmoran.h"
#include "core/bytes.hpp"

using namespace velmoran::internal;

namespace {

// Blocks per kernel call, so the checksum pass and the hash pass over them
// share the cache.
constexpr std::size_t kRunBlocks = 256;

const Sbox &set_of(const velmoran_hash94 *h) {
    return h->sbox != nullptr ? *h->sbox : builtin_sbox();
}

void absorb(velmoran_hash94 *h, const unsigned char *blocks, std::size_t n) {
    while (n > 0) {
        const std::size_t run = n < kRunBlocks ? n : kRunBlocks;
        for (std::size_t i = 0; i < run; ++i)
            add_to_checksum(h->checksum, blocks + 32 * i);
        if (h->public_data != 0)
            hash_blocks_public(set_of(h), h->chain, blocks, run);
        else
            hash_blocks(set_of(h), h->chain, blocks, run);
        blocks += 32 * run;
        n -= run;
    }
}

} // namespace

extern "C" void velmoran_hash94_init(velmoran_hash94 *h,
                                     const velmoran_sbox *s) {
    wipe(h, sizeof *h);
    h->sbox = s != nullptr ? s : &builtin_sbox();
}

extern "C" void velmoran_hash94_init_public(velmoran_hash94 *h,
                                            const velmoran_sbox *s) {
    velmoran_hash94_init(h, s);
    h->public_data = 1;
}

extern "C" void velmoran_hash94_update(velmoran_hash94 *h, const void *data,
                                       size_t len) {
    if (len == 0)
        return;
    const auto *src = static_cast<const unsigned char *>(data);
    add_bit_count(h->bitcount, len);
    // The count is below 32 in any context these functions wrote; the mask
    // keeps any other value inside pending.
    uint32_t have = h->pendingcount & 31;
    if (have > 0) {
        const std::size_t take = len < 32 - have ? len : 32 - have;
        copy_bytes(h->pending + have, src, take);
        have += static_cast<uint32_t>(take);
        src += take;
        len -= take;
        if (have < 32) {
            h->pendingcount = have;
            return;
        }
        absorb(h, h->pending, 1);
    }
    absorb(h, src, len / 32);
    src += len / 32 * 32;
    len %= 32;
    copy_bytes(h->pending, src, len);
    h->pendingcount = static_cast<uint32_t>(len);
}

extern "C" void velmoran_hash94_final(velmoran_hash94 *h, void *digest32) {
    const uint32_t have = h->pendingcount & 31;
    if (have > 0) {
        for (uint32_t i = have; i < 32; ++i)
            h->pending[i] = 0;
        absorb(h, h->pending, 1);
    }
    hash_length_and_checksum(set_of(h), h->chain, h->bitcount, h->checksum);
    auto *out = static_cast<unsigned char *>(digest32);
    for (int i = 0; i < 8; ++i)
        store32(out + 4 * i, h->chain[i]);
    const uint32_t public_data = h->public_data;
    velmoran_hash94_init(h, h->sbox);
    h->public_data = public_data;
}
