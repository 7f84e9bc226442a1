// The standard interface's set-up, ECB and CBC.
#include "kernels/kernels.hpp"
#include "standard/cipher_context.hpp"

using namespace velmoran::internal;

extern "C" int velmoran_cipher_init(velmoran_cipher *c, const velmoran_sbox *s,
                                    const void *key32, const void *iv8,
                                    unsigned flags) {
    if (c == nullptr || key32 == nullptr ||
        (flags & ~VELMORAN_KEY_MESHING) != 0)
        return -1;
    c->sbox = s != nullptr ? s : &builtin_sbox();
    ScopedKey k{load_key(key32)};
    store_key(*c, k.k);
    for (int i = 0; i < 8; ++i) {
        c->reg[i] =
            iv8 != nullptr ? static_cast<const unsigned char *>(iv8)[i] : 0;
        c->gamma[i] = 0;
    }
    c->pos = 0;
    c->blocks = 0;
    c->flags = flags;
    return 0;
}

extern "C" void velmoran_cipher_clear(velmoran_cipher *c) {
    if (c != nullptr)
        wipe(c, sizeof *c);
}

namespace {

bool whole_blocks(const velmoran_cipher *c, const void *in, void *out,
                  std::size_t len) {
    return c != nullptr && c->sbox != nullptr && len % 8 == 0 &&
           (len == 0 || (in != nullptr && out != nullptr));
}

template <bool Decrypt>
int ecb(velmoran_cipher *c, const void *in, void *out, std::size_t len) {
    if (!whole_blocks(c, in, out, len))
        return -1;
    if (len == 0)
        return 0;
    const ScopedKey k{key_of(*c)};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    if (Decrypt)
        decrypt_blocks(set_of(*c), src, dst, len / 8, k.k);
    else
        encrypt_blocks(set_of(*c), src, dst, len / 8, k.k);
    return 0;
}

} // namespace

extern "C" int velmoran_ecb_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return ecb<false>(c, in, out, len);
}

extern "C" int velmoran_ecb_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return ecb<true>(c, in, out, len);
}

extern "C" int velmoran_cbc_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    if (!whole_blocks(c, in, out, len))
        return -1;
    const ScopedKey k{key_of(*c)};
    const Sbox &s = set_of(*c);
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    for (; len > 0; len -= 8, src += 8, dst += 8) {
        xor_bytes(c->reg, src, 8);
        crypt_block(s, c->reg, c->reg, k.k, false);
        copy_bytes(dst, c->reg, 8);
    }
    return 0;
}

extern "C" int velmoran_cbc_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    if (!whole_blocks(c, in, out, len))
        return -1;
    const ScopedKey k{key_of(*c)};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    // The chunk's ciphertext is kept because out may be in.
    unsigned char cipher[8 * kChunkBlocks];
    for (std::size_t blocks = len / 8; blocks > 0;) {
        const std::size_t n = blocks < kChunkBlocks ? blocks : kChunkBlocks;
        copy_bytes(cipher, src, 8 * n);
        decrypt_blocks(set_of(*c), cipher, dst, n, k.k);
        xor_bytes(dst, c->reg, 8);
        xor_bytes(dst + 8, cipher, 8 * (n - 1));
        copy_bytes(c->reg, cipher + 8 * (n - 1), 8);
        blocks -= n;
        src += 8 * n;
        dst += 8 * n;
    }
    return 0;
}
