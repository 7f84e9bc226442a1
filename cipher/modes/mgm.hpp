// MGM (RFC 9058) with Magma. The ciphertext is the counter mode's, over
// Y1 = E(0 || nonce) with the MGM Y counter; the tag is E(sum) cut to its
// first bytes, the sum of H_i * A_i over the
// associated data, then of H_i * C_j over the ciphertext (both padded with
// zeros to whole blocks), then of H_i * (bitlen(A) || bitlen(C)), in
// GF(2^64), where H_i = E(Z_i) with Z1 = E(1 || nonce) and the MGM Z
// counter. The H blocks of a run are known ahead: bulk calls, on Z blocks
// written byte-reversed for Magma's kernels, the H blocks left so for the
// GF(2^64) kernels (MagmaCipher's encrypt_unreversed).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "kernels/registry.hpp"
#include "modes/chunk.hpp"
#include "modes/counter_steps.hpp"
#include "modes/magma.hpp"

namespace velmoran::internal {

class MgmTag {
  public:
    // nonce: 8 bytes, its top bit clear.
    MgmTag(const MagmaCipher &c, const unsigned char *nonce) : c_(c) {
        copy_bytes(z_, nonce, 8);
        z_[0] |= 0x80;
        c_.encrypt(z_, z_, 1);
    }
    MgmTag(const MgmTag &) = delete;
    ~MgmTag() {
        wipe(z_, sizeof z_);
        wipe(&sum_, sizeof sum_);
    }

    // len bytes into the sum: whole blocks, then the rest zero-padded. The
    // associated data, then the ciphertext, each in one call.
    void absorb(const unsigned char *data, std::size_t len) {
        GammaBuffer buf;
        while (len >= 8) {
            const std::size_t n =
                len / 8 < kChunkBlocks ? len / 8 : kChunkBlocks;
            unsigned char *h = buf.take(n);
            ReversedMgmZCounter::fill(z_, h, n);
            c_.encrypt_unreversed(h, h, n);
            sum_ ^= gf_.fn(h, data, n);
            data += 8 * n;
            len -= 8 * n;
        }
        if (len > 0) {
            unsigned char last[8] = {};
            copy_bytes(last, data, len);
            unsigned char *h = buf.take(1);
            ReversedMgmZCounter::fill(z_, h, 1);
            c_.encrypt_unreversed(h, h, 1);
            sum_ ^= gf_.fn(h, last, 1);
            wipe(last, sizeof last);
        }
    }

    // The lengths' block into the sum, and the tag's first taglen bytes.
    void finish(std::size_t adlen, std::size_t len, unsigned char *tag,
                std::size_t taglen) {
        unsigned char b[8];
        store_be64(b, uint64_t(8 * adlen) << 32 | uint32_t(8 * len));
        absorb(b, 8);
        store_be64(b, sum_);
        c_.encrypt(b, b, 1);
        copy_bytes(tag, b, taglen);
        wipe(b, sizeof b);
    }

  private:
    const MagmaCipher &c_;
    const Gf64Kernel &gf_ = gf64_kernel(); // for the whole message
    unsigned char z_[8];                   // the next Z counter
    uint64_t sum_ = 0;
};

} // namespace velmoran::internal
