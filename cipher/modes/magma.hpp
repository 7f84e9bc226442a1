// Magma (GOST R 34.12-2015) as the modes see a block cipher: the rounds
// under the id-tc26-gost-28147-param-Z set, the key's eight words read
// big-endian, and each block byte-reversed on the way in and out:
//
//     Magma(K, B) = reverse8(G(reverse8(B)))
//
// with G this library's block under those words. The bulk calls reverse
// the blocks around a constant-time kernel (never a table kernel, whatever
// the count); the serial call folds the reversal into its word loads and
// stores and runs the table-free packed rounds.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/bytes.hpp"
#include "core/key.hpp"
#include "core/packed_rounds.hpp"
#include "kernels/byte_reverse.hpp"
#include "kernels/kernels.hpp"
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

inline uint64_t load_be64(const unsigned char *p) {
    return uint64_t(load_be32(p)) << 32 | load_be32(p + 4);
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

// Each of n 8-byte blocks from in, its bytes reversed, XOR the block of
// mask (none: mask null) into out (in may equal out, mask may equal
// either): by vpshufb where the CPU has AVX2, else two blocks at a time in
// an SSE2 register (the words of each half reversed, then the bytes of
// each word swapped), the last one alone.
inline void reverse_blocks_xor(const unsigned char *in,
                               const unsigned char *mask, unsigned char *out,
                               std::size_t n) {
#if VELMORAN_SIMD
    if (avx2::supported())
        return avx2::reverse_blocks_xor(in, mask, out, n);
#endif
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 2 <= n; i += 2) {
        __m128i x =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8 * i));
        x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1b), 0x1b);
        x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
        if (mask != nullptr)
            x = _mm_xor_si128(
                x, _mm_loadu_si128(
                       reinterpret_cast<const __m128i *>(mask + 8 * i)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8 * i), x);
    }
#endif
    for (; i < n; ++i) {
        uint64_t x, m = 0;
        __builtin_memcpy(&x, in + 8 * i, 8);
        if (mask != nullptr)
            __builtin_memcpy(&m, mask + 8 * i, 8);
        x = __builtin_bswap64(x) ^ m;
        __builtin_memcpy(out + 8 * i, &x, 8);
    }
}

inline void reverse_blocks(const unsigned char *in, unsigned char *out,
                           std::size_t n) {
    reverse_blocks_xor(in, nullptr, out, n);
}

// n blocks of this library's byte order through a constant-time kernel:
// the vector kernels take any count; without them, whole groups go
// bit-sliced and the rest through the packed rounds.
inline void crypt_blocks_constant_time(const Sbox &s, const unsigned char *in,
                                       unsigned char *out, std::size_t n,
                                       const Key &key, bool decrypt) {
#if VELMORAN_SIMD
    if (avx512::supported() || avx2::supported())
        return crypt_blocks_table_free(s, in, out, n, key, decrypt);
#endif
    constexpr std::size_t group = portable::kSlicedBlocks;
    for (; n >= group; n -= group, in += 8 * group, out += 8 * group)
        portable::crypt_sliced(s, in, out, key, decrypt);
    crypt_blocks_table_free(s, in, out, n, key, decrypt);
}

// The key copy is wiped when the cipher goes out of scope.
struct MagmaCipher {
    const Sbox *set = &magma_sbox();
    Key key;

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
        crypt_blocks_constant_time(*set, in, out, n, key, false);
        reverse_blocks(out, out, n);
    }
    // CTR-ACPKM's key change (RFC 8645 section 6.2.2, a 64-bit block): the
    // key becomes its own encryption of 80 81 .. 9f.
    void acpkm() {
        unsigned char d[32], k[32];
        for (int i = 0; i < 32; ++i)
            d[i] = static_cast<unsigned char>(0x80 + i);
        encrypt(d, k, 4);
        key = load_magma_key(k);
        wipe(k, sizeof k);
    }

  private:
    // The blocks reversed into out, through the kernel there, and back.
    void crypt(const unsigned char *in, unsigned char *out, std::size_t n,
               bool decrypt) const {
        reverse_blocks(in, out, n);
        crypt_blocks_constant_time(*set, out, out, n, key, decrypt);
        reverse_blocks(out, out, n);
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
    // overwrites), the gamma's reversal folded into the XOR.
    void encrypt_xor(unsigned char *gamma, const unsigned char *src,
                     unsigned char *dst, std::size_t n) const {
        crypt_blocks_constant_time(*c.set, gamma, gamma, n, c.key, false);
        reverse_blocks_xor(gamma, src, dst, n);
    }
    void acpkm() { c.acpkm(); }
};

} // namespace velmoran::internal
