// OFB (counter-stepped gamma). Every call first re-encrypts the register.
//
// A call entered mid-block (offset 1..7) combines the bytes up to the next
// boundary with the register as it stands after that entry encryption. When
// the previous call made a gamma block it left the counter that block came
// from, so re-encrypting it gives exactly the gamma block in use: a stream
// split at any byte carries on with the unused rest of that block.
//
// The counter values of the coming blocks are known before any of them is
// encrypted, so whole blocks go through the bulk kernel a chunk at a time.
#include "core/bytes.hpp"
#include "core/table_rounds.hpp"
#include "kernels/kernels.hpp"
#include "modes/counter_step.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

namespace {

// Whole blocks from a block boundary; the register ends as the counter of
// the last gamma block.
void whole_blocks(const unsigned char *src, unsigned char *dst,
                  std::size_t blocks, unsigned char *reg, const Key &k) {
    unsigned char gamma[8 * kChunkBlocks];
    uint32_t c0 = load32(reg), c1 = load32(reg + 4);
    while (blocks > 0) {
        const std::size_t n = blocks < kChunkBlocks ? blocks : kChunkBlocks;
        for (std::size_t i = 0; i < n; ++i) {
            c0 = ofb_step0(c0);
            c1 = ofb_step1(c1);
            // Both words as one value: GCC then stores the block whole
            // instead of assembling it byte by byte.
            const uint64_t block = uint64_t(c1) << 32 | c0;
            store32(gamma + 8 * i, static_cast<uint32_t>(block));
            store32(gamma + 8 * i + 4, static_cast<uint32_t>(block >> 32));
        }
        encrypt_blocks(builtin_sbox(), gamma, gamma, n, k);
        xor_bytes(dst, src, gamma, 8 * n);
        blocks -= n;
        src += 8 * n;
        dst += 8 * n;
    }
    store32(reg, c0);
    store32(reg + 4, c1);
}

} // namespace

extern "C" void GOST_ofbencrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    const Key k = load_key(key);
    uint32_t pos = static_cast<uint32_t>(*offset) & 7;

    encrypt_block(reg, reg, k);
    unsigned char gamma[8];
    copy_bytes(gamma, reg, 8);

    std::size_t n = len;
    while (n > 0) {
        if (pos == 0 && n >= 8) {
            const std::size_t blocks = n / 8;
            whole_blocks(src, dst, blocks, reg, k);
            src += 8 * blocks;
            dst += 8 * blocks;
            n -= 8 * blocks;
            continue;
        }
        if (pos == 0) {
            store32(reg, ofb_step0(load32(reg)));
            store32(reg + 4, ofb_step1(load32(reg + 4)));
            encrypt_block(reg, gamma, k);
        }
        *dst++ = static_cast<unsigned char>(*src++ ^ gamma[pos]);
        pos = (pos + 1) & 7;
        --n;
    }
    *offset = static_cast<int32_t>(pos);
}

// Combining with the gamma is its own inverse: one entry point, two names.
extern "C" void GOST_ofbdecrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key)
    __attribute__((alias("GOST_ofbencrypt")));
