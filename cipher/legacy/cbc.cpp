// CBC over buffers of any length; a trailing partial block is zero-padded.
#include "core/bytes.hpp"
#include "core/table_rounds.hpp"
#include "kernels/kernels.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

extern "C" void GOST_cbcencrypt(const void *in, void *out, int32_t len,
                                void *iv, const void *key) {
    if (len <= 0)
        return;
    const Key k = load_key(key);
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    uint32_t r0 = load32(reg), r1 = load32(reg + 4);
    uint32_t n = static_cast<uint32_t>(len);
    for (; n >= 8; n -= 8, src += 8, dst += 8) {
        uint32_t a = r0 ^ load32(src), b = r1 ^ load32(src + 4);
        encrypt_words(a, b, k);
        r0 = b;
        r1 = a;
        store32(dst, r0);
        store32(dst + 4, r1);
    }
    if (n > 0) {
        unsigned char last[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (uint32_t i = 0; i < n; ++i)
            last[i] = src[i];
        uint32_t a = r0 ^ load32(last), b = r1 ^ load32(last + 4);
        encrypt_words(a, b, k);
        r0 = b;
        r1 = a;
        store32(dst, r0);
        store32(dst + 4, r1);
    }
    store32(reg, r0);
    store32(reg + 4, r1);
}

extern "C" void GOST_cbcdecrypt(const void *in, void *out, int32_t len,
                                void *iv, const void *key) {
    if (len <= 0)
        return;
    const Key k = load_key(key);
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    // Whole blocks: a count that is not a multiple of 8 is rounded up.
    std::size_t blocks = (static_cast<uint32_t>(len) + 7) / 8;
    // Every block's input is known, so blocks are decrypted a chunk at a
    // time; the chunk's ciphertext is kept because out may be in.
    unsigned char cipher[8 * kChunkBlocks];
    while (blocks > 0) {
        const std::size_t n = blocks < kChunkBlocks ? blocks : kChunkBlocks;
        copy_bytes(cipher, src, 8 * n);
        decrypt_blocks(builtin_sbox(), cipher, dst, n, k);
        xor_bytes(dst, reg, 8);
        xor_bytes(dst + 8, cipher, 8 * (n - 1));
        copy_bytes(reg, cipher + 8 * (n - 1), 8);
        blocks -= n;
        src += 8 * n;
        dst += 8 * n;
    }
}
