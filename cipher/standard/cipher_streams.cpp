// The standard interface's byte streams: CFB and the counter mode.
//
// CFB keeps the register as the legacy CFB does: the current gamma block
// with its used bytes replaced by ciphertext, so at a block boundary it is
// the last ciphertext block. The counter mode keeps the counter in reg and
// the current gamma block in gamma. pos counts the used bytes of the
// current gamma block; at 0 the next byte starts a new one.
#include "kernels/kernels.hpp"
#include "modes/counter_step.hpp"
#include "standard/cipher_context.hpp"

using namespace velmoran::internal;

namespace {

// Bit of flags, inside the library: the counter holds the encrypted IV.
constexpr uint32_t kCounterStarted = 0x80000000u;

bool stream_args(const velmoran_cipher *c, const void *in, const void *out,
                 std::size_t len) {
    return c != nullptr && c->sbox != nullptr && c->pos < 8 &&
           (len == 0 || (in != nullptr && out != nullptr));
}

// CFB: the gamma block for the next byte, with key meshing.
void cfb_next(velmoran_cipher &c, Key &k) {
    mesh_if_due(c, k, c.reg);
    take_blocks(c, 1);
    crypt_block(set_of(c), c.reg, c.reg, k, false);
}

template <bool Decrypt>
void cfb_bytes(velmoran_cipher &c, Key &k, const unsigned char *&src,
               unsigned char *&dst, std::size_t n) {
    for (; n > 0; --n) {
        if (c.pos == 0)
            cfb_next(c, k);
        const unsigned char in = *src++;
        const auto o = static_cast<unsigned char>(in ^ c.reg[c.pos]);
        *dst++ = o;
        c.reg[c.pos] = Decrypt ? in : o;
        c.pos = (c.pos + 1) & 7;
    }
}

// Whole blocks from a block boundary: each gamma needs the ciphertext
// before it.
void cfb_encrypt_blocks(velmoran_cipher &c, Key &k, const unsigned char *src,
                        unsigned char *dst, std::size_t blocks) {
    for (; blocks > 0; --blocks, src += 8, dst += 8) {
        cfb_next(c, k);
        xor_bytes(c.reg, src, 8);
        copy_bytes(dst, c.reg, 8);
    }
}

// Whole blocks from a block boundary: the gamma inputs are the register
// and the ciphertext, all known, so they go a chunk at a time.
void cfb_decrypt_blocks(velmoran_cipher &c, Key &k, const unsigned char *src,
                        unsigned char *dst, std::size_t blocks) {
    unsigned char gamma[8 * kChunkBlocks], last[8];
    while (blocks > 0) {
        mesh_if_due(c, k, c.reg);
        const std::size_t n =
            take_blocks(c, blocks < kChunkBlocks ? blocks : kChunkBlocks);
        copy_bytes(gamma, c.reg, 8);
        copy_bytes(gamma + 8, src, 8 * (n - 1));
        copy_bytes(last, src + 8 * (n - 1), 8);
        encrypt_blocks(set_of(c), gamma, gamma, n, k);
        xor_bytes(dst, src, gamma, 8 * n);
        copy_bytes(c.reg, last, 8);
        blocks -= n;
        src += 8 * n;
        dst += 8 * n;
    }
}

template <bool Decrypt>
int cfb(velmoran_cipher *c, const void *in, void *out, std::size_t len) {
    if (!stream_args(c, in, out, len))
        return -1;
    if (len == 0)
        return 0;
    ScopedKey k{key_of(*c)};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    const std::size_t head = c->pos == 0 ? 0 : 8 - c->pos;
    const std::size_t first = len < head ? len : head;
    cfb_bytes<Decrypt>(*c, k.k, src, dst, first);
    len -= first;
    if (const std::size_t blocks = len / 8; blocks > 0) {
        if (Decrypt)
            cfb_decrypt_blocks(*c, k.k, src, dst, blocks);
        else
            cfb_encrypt_blocks(*c, k.k, src, dst, blocks);
        src += 8 * blocks;
        dst += 8 * blocks;
        len -= 8 * blocks;
    }
    cfb_bytes<Decrypt>(*c, k.k, src, dst, len);
    return 0;
}

// The counter after one step: the first word modulo 2^32, the second
// modulo 2^32 - 1.
void step_counter(unsigned char *ctr) {
    store32(ctr, load32(ctr) + 0x01010101u);
    store32(ctr + 4, ofb_step1(load32(ctr + 4)));
}

void start_counter(velmoran_cipher &c, const Key &k) {
    if ((c.flags & kCounterStarted) == 0) {
        crypt_block(set_of(c), c.reg, c.reg, k, false);
        c.flags |= kCounterStarted;
    }
}

// n gamma blocks (at most kChunkBlocks) into gamma, stepping the counter.
void counter_gamma(velmoran_cipher &c, Key &k, unsigned char *gamma,
                   std::size_t n) {
    uint32_t n1 = load32(c.reg), n2 = load32(c.reg + 4);
    for (std::size_t i = 0; i < n; ++i) {
        n1 += 0x01010101u;
        n2 = ofb_step1(n2);
        store32(gamma + 8 * i, n1);
        store32(gamma + 8 * i + 4, n2);
    }
    store32(c.reg, n1);
    store32(c.reg + 4, n2);
    encrypt_blocks(set_of(c), gamma, gamma, n, k);
}

} // namespace

extern "C" int velmoran_cfb_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return cfb<false>(c, in, out, len);
}

extern "C" int velmoran_cfb_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return cfb<true>(c, in, out, len);
}

extern "C" int velmoran_cnt_crypt(velmoran_cipher *c, const void *in, void *out,
                                  size_t len) {
    if (!stream_args(c, in, out, len))
        return -1;
    if (len == 0)
        return 0;
    ScopedKey k{key_of(*c)};
    start_counter(*c, k.k);
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    unsigned char gamma[8 * kChunkBlocks];
    while (len > 0) {
        if (c->pos == 0 && len >= 8) {
            // Whole blocks straight from the chunk's gamma.
            mesh_if_due(*c, k.k, c->reg);
            const std::size_t want =
                len / 8 < kChunkBlocks ? len / 8 : kChunkBlocks;
            const std::size_t n = take_blocks(*c, want);
            counter_gamma(*c, k.k, gamma, n);
            xor_bytes(dst, src, gamma, 8 * n);
            src += 8 * n;
            dst += 8 * n;
            len -= 8 * n;
            continue;
        }
        if (c->pos == 0) {
            mesh_if_due(*c, k.k, c->reg);
            take_blocks(*c, 1);
            step_counter(c->reg);
            crypt_block(set_of(*c), c->reg, c->gamma, k.k, false);
        }
        *dst++ = static_cast<unsigned char>(*src++ ^ c->gamma[c->pos]);
        c->pos = (c->pos + 1) & 7;
        --len;
    }
    wipe(gamma, sizeof gamma);
    return 0;
}
