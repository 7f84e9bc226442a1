// Magma (GOST R 34.12-2015) as the modes see a block cipher: the rounds
// under the id-tc26-gost-28147-param-Z set, the key's eight words read
// big-endian, and each block byte-reversed on the way in and out:
//
//     Magma(K, B) = reverse8(G(reverse8(B)))
//
// with G this library's block under those words. The bulk calls reverse
// the blocks around the registry's constant-time bulk kernel; the serial
// call folds the reversal into its word loads and stores and runs the
// table-free packed rounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "core/key.hpp"
#include "core/packed_rounds.hpp"
#include "kernels/registry.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {

inline uint32_t load_be32(const unsigned char *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
           uint32_t(p[3]);
}

inline void store_be32(unsigned char *p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void store_be64(unsigned char *p, uint64_t v) {
    store_be32(p, static_cast<uint32_t>(v >> 32));
    store_be32(p + 4, static_cast<uint32_t>(v));
}

// The index of id-tc26-gost-28147-param-Z in kSboxSets.
constexpr int kTc26ZSet = 7;

inline const Sbox &magma_sbox() { return kSboxSets[kTc26ZSet]; }

// Key words k0..k7: each 4-byte group of the key read big-endian.
inline Key load_magma_key(const void *key32) {
    const auto *p = static_cast<const unsigned char *>(key32);
    Key k;
    for (int i = 0; i < 8; ++i)
        k.k[i] = load_be32(p + 4 * i);
    return k;
}

// The key copy is wiped when the cipher goes out of scope. The kernels, a
// constant-time bulk kernel and the byte reversal, are the registry's
// choice when the cipher is made, for every piece of the call.
struct MagmaCipher {
    const Sbox *set = &magma_sbox();
    Key key;
    const BulkKernel *bulk = &bulk_kernel(magma_sbox());
    const ReverseKernel *reverse = &reverse_kernel();

    explicit MagmaCipher(const Key &k) : key(k) {}
    MagmaCipher(const MagmaCipher &) = delete;
    ~MagmaCipher() { wipe(&key, sizeof key); }

    void encrypt(const unsigned char *in, unsigned char *out,
                 std::size_t n) const {
        crypt(in, out, n, false);
    }
    void decrypt(const unsigned char *in, unsigned char *out,
                 std::size_t n) const {
        crypt(in, out, n, true);
    }
    // One block, the reversal in the word loads and stores.
    void encrypt_serial(const unsigned char *in, unsigned char *out) const {
        uint32_t a = load_be32(in + 4), b = load_be32(in);
        run_rounds(*set, a, b, key, kEncryptOrder);
        store_be32(out, a);
        store_be32(out + 4, b);
    }
    // As encrypt, for blocks already byte-reversed (as the kernels take
    // them): the counter modes write their counter blocks so.
    void encrypt_reversed(const unsigned char *in, unsigned char *out,
                          std::size_t n) const {
        bulk->fn.encrypt(*set, in, out, n, key);
        reverse->fn(out, nullptr, out, n);
    }
    // As encrypt_reversed, the output left byte-reversed too: MGM's H
    // blocks, which the GF(2^64) kernels read so.
    void encrypt_unreversed(const unsigned char *in, unsigned char *out,
                            std::size_t n) const {
        bulk->fn.encrypt(*set, in, out, n, key);
    }
    // dst = src XOR the encryption of the n byte-reversed blocks at in
    // (which it overwrites), the reversal folded into the XOR.
    // The extra blocks after the n are encrypted too and left unreversed:
    // CTR-ACPKM's next key, made in the same call as the section's gamma.
    void encrypt_reversed_xor(unsigned char *in, const unsigned char *src,
                              unsigned char *dst, std::size_t n,
                              std::size_t extra) const {
        bulk->fn.encrypt(*set, in, in, n + extra, key);
        reverse->fn(in, src, dst, n);
    }
    // CTR-ACPKM's key change (RFC 8645 section 6.2.2, a 64-bit block): the
    // key becomes its own encryption of D = 80 81 .. 9f.
    void acpkm() {
        unsigned char k[8 * kAcpkmBlocks];
        acpkm_blocks(k);
        bulk->fn.encrypt(*set, k, k, kAcpkmBlocks, key);
        acpkm_key(k);
        wipe(k, sizeof k);
    }
    // D's four blocks byte-reversed, as encrypt_reversed takes them.
    void acpkm_blocks(unsigned char *d) const {
        for (std::size_t i = 0; i < 8 * kAcpkmBlocks; ++i)
            d[i] = static_cast<unsigned char>(0x80 + i);
        reverse->fn(d, nullptr, d, kAcpkmBlocks);
    }
    // The key from D's blocks as the bulk kernel left them (unreversed),
    // which it overwrites.
    void acpkm_key(unsigned char *k) {
        reverse->fn(k, nullptr, k, kAcpkmBlocks);
        key = load_magma_key(k);
    }

    static constexpr std::size_t kAcpkmBlocks = 4;

  private:
    // The blocks reversed into out, through the kernel there, and back.
    void crypt(const unsigned char *in, unsigned char *out, std::size_t n,
               bool decrypt) const {
        reverse->fn(in, nullptr, out, n);
        (decrypt ? bulk->fn.decrypt : bulk->fn.encrypt)(*set, out, out, n, key);
        reverse->fn(out, nullptr, out, n);
    }
};

// Magma as the counter loop sees it, with the Reversed counters: bulk calls
// on blocks the counter already wrote byte-reversed, so only the gamma is
// reversed.
struct MagmaCounterCipher {
    MagmaCipher &c;

    void encrypt(const unsigned char *in, unsigned char *out,
                 std::size_t n) const {
        c.encrypt_reversed(in, out, n);
    }
    // dst = src XOR the gamma of the n counter blocks in gamma (which it
    // overwrites), the gamma's reversal folded into the XOR; the extra
    // blocks after them are encrypted and left so.
    void encrypt_xor(unsigned char *gamma, const unsigned char *src,
                     unsigned char *dst, std::size_t n,
                     std::size_t extra) const {
        c.encrypt_reversed_xor(gamma, src, dst, n, extra);
    }
    void acpkm() { c.acpkm(); }
    void acpkm_blocks(unsigned char *d) const { c.acpkm_blocks(d); }
    void acpkm_key(unsigned char *k) { c.acpkm_key(k); }
    static constexpr std::size_t kAcpkmBlocks = MagmaCipher::kAcpkmBlocks;
};

} // namespace velmoran::internal
