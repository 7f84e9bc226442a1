// CFB byte stream: the register holds the current gamma block with its used
// bytes replaced by ciphertext, so a stream may be split at any byte.
//
// At a block boundary whole blocks take a faster road with the same result:
// encryption block by block on words (each gamma needs the ciphertext
// before it), decryption a chunk at a time through the bulk kernel (the
// gamma inputs are the register and the ciphertext, all known).
#include "core/bytes.hpp"
#include "core/table_rounds.hpp"
#include "kernels/kernels.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

namespace {

// One byte at register position pos.
template <bool Decrypt>
inline void cfb_byte(const unsigned char *src, unsigned char *dst,
                     unsigned char *reg, uint32_t pos, const Key &k) {
    if (pos == 0)
        encrypt_block(reg, reg, k);
    const unsigned char c = *src;
    const unsigned char o = static_cast<unsigned char>(c ^ reg[pos]);
    *dst = o;
    reg[pos] = Decrypt ? c : o;
}

// Whole blocks from a block boundary; the register ends as the last
// ciphertext block, as the byte road leaves it.
void encrypt_whole_blocks(const unsigned char *src, unsigned char *dst,
                          std::size_t blocks, unsigned char *reg,
                          const Key &k) {
    uint32_t r0 = load32(reg), r1 = load32(reg + 4);
    for (; blocks > 0; --blocks, src += 8, dst += 8) {
        uint32_t a = r0, b = r1;
        encrypt_words(a, b, k);
        r0 = b ^ load32(src);
        r1 = a ^ load32(src + 4);
        store32(dst, r0);
        store32(dst + 4, r1);
    }
    store32(reg, r0);
    store32(reg + 4, r1);
}

void decrypt_whole_blocks(const unsigned char *src, unsigned char *dst,
                          std::size_t blocks, unsigned char *reg,
                          const Key &k) {
    // gamma input i is the register for i = 0, else ciphertext block i-1.
    unsigned char gamma[8 * kChunkBlocks], last[8];
    while (blocks > 0) {
        const std::size_t n = blocks < kChunkBlocks ? blocks : kChunkBlocks;
        copy_bytes(gamma, reg, 8);
        copy_bytes(gamma + 8, src, 8 * (n - 1));
        copy_bytes(last, src + 8 * (n - 1), 8);
        encrypt_blocks(builtin_sbox(), gamma, gamma, n, k);
        xor_bytes(dst, src, gamma, 8 * n);
        copy_bytes(reg, last, 8);
        blocks -= n;
        src += 8 * n;
        dst += 8 * n;
    }
}

template <bool Decrypt>
void cfb(const void *in, void *out, uint32_t len, void *iv, int32_t *offset,
         const void *key) {
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    // An offset outside 0..7 is the caller's fault; never index outside reg.
    uint32_t pos = static_cast<uint32_t>(*offset) & 7;
    if (len > 0) {
        const Key k = load_key(key);
        std::size_t n = len;
        for (; n > 0 && pos != 0; --n, pos = (pos + 1) & 7)
            cfb_byte<Decrypt>(src++, dst++, reg, pos, k);
        if (const std::size_t blocks = n / 8; blocks > 0) {
            if (Decrypt)
                decrypt_whole_blocks(src, dst, blocks, reg, k);
            else
                encrypt_whole_blocks(src, dst, blocks, reg, k);
            src += 8 * blocks;
            dst += 8 * blocks;
            n -= 8 * blocks;
        }
        for (; n > 0; --n, pos = (pos + 1) & 7)
            cfb_byte<Decrypt>(src++, dst++, reg, pos, k);
    }
    *offset = static_cast<int32_t>(pos);
}

} // namespace

extern "C" void GOST_cfbencrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    cfb<false>(in, out, len, iv, offset, key);
}

extern "C" void GOST_cfbdecrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    cfb<true>(in, out, len, iv, offset, key);
}
