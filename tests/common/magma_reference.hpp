// A reference Magma written from the construction over libgcrypt's GOST
// 28147-89 block under id-tc26-gost-28147-param-Z (each 4-byte group of
// the key reversed, each block reversed on the way in and out), and the
// GOST R 34.13 modes, CTR-ACPKM, OMAC1 and MGM as their texts put them,
// one block at a time. Include only from programs linked with libgcrypt
// (the tests and the Magma fuzz target); a libgcrypt call that fails
// aborts.
#pragma once

#include <gcrypt.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velmoran_test {

using Buf = std::vector<unsigned char>;

// Aborts instead of using a gtest assertion, so it also works in a program without gtest, and
// callers can use a result without testing for failure.
inline void ref_check(gcry_error_t err) {
    if (err != 0) {
        std::fprintf(stderr, "libgcrypt: %s\n", gcry_strerror(err));
        std::abort();
    }
}

constexpr const char *kTc26Z = "1.2.643.7.1.2.5.1.1";

// libgcrypt's GOST28147 block under a set, either in this library's byte
// conventions (magma false) or as Magma.
class RefBlock {
  public:
    RefBlock(const Buf &key, const char *oid = kTc26Z, bool magma = true)
        : magma_(magma) {
        ref_check(gcry_cipher_open(&h_, GCRY_CIPHER_GOST28147,
                                   GCRY_CIPHER_MODE_ECB, 0));
        if (oid != nullptr) {
            ref_check(gcry_cipher_ctl(h_, GCRYCTL_SET_SBOX,
                                      const_cast<char *>(oid), 0));
        }
        setkey(key);
    }
    // The destructor closes h_, so a copy holding the same handle would close it a second time.
    RefBlock(const RefBlock &) = delete;
    ~RefBlock() { gcry_cipher_close(h_); }

    // Takes the key by value because the reversal happens in place. For Magma, key bytes 0 1 2 3
    // become 3 2 1 0, and so on for each of the eight groups, so k must hold 32 bytes. It may be
    // called again mid-message, as CTR-ACPKM does.
    void setkey(Buf k) {
        if (magma_)
            for (std::size_t i = 0; i < 32; i += 4)
                std::reverse(k.begin() + i, k.begin() + i + 4);
        ref_check(gcry_cipher_setkey(h_, k.data(), k.size()));
    }

    // b must hold exactly 8 bytes. It is a copy, so the caller's block survives the reversal and
    // CBC decryption can still feed it back.
    Buf crypt(Buf b, bool decrypt = false) {
        if (magma_)
            std::reverse(b.begin(), b.end());
        Buf o(8);
        ref_check(decrypt ? gcry_cipher_decrypt(h_, o.data(), 8, b.data(), 8)
                          : gcry_cipher_encrypt(h_, o.data(), 8, b.data(), 8));
        if (magma_)
            std::reverse(o.begin(), o.end());
        return o;
    }

  private:
    gcry_cipher_hd_t h_;
    bool magma_;
};

inline Buf block_at(const Buf &v, std::size_t at) {
    return Buf(v.begin() + static_cast<std::ptrdiff_t>(at),
               v.begin() + static_cast<std::ptrdiff_t>(at + 8));
}

// The length of a governs, so b must be at least as long.
inline void xor_into(Buf &a, const Buf &b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] ^= b[i];
}

inline uint64_t be64(const Buf &b) {
    uint64_t v = 0;
    for (unsigned char c : b)
        v = v << 8 | c;
    return v;
}

inline Buf be64_bytes(uint64_t v) {
    Buf b(8);
    for (int i = 7; i >= 0; --i, v >>= 8)
        b[static_cast<std::size_t>(i)] = static_cast<unsigned char>(v);
    return b;
}

enum class RefMode { ecb, cbc, cfb, ofb, ctr, ctr_acpkm };

// The whole message through a mode; for CBC and ECB len is a multiple of 8.
inline Buf ref_mode(RefMode mode, const Buf &key, const Buf &iv, const Buf &in,
                    bool decrypt) {
    RefBlock e(key);
    Buf out(in.size());
    // The iv may span several blocks: with 16 bytes, the second message block uses the iv's second
    // half and the third uses the feedback from the first.
    Buf reg = iv; // the register, oldest block first
    // The first four iv bytes form the upper half and the block count starts at zero below them:
    // 12 34 56 78 gives 0x1234567800000000.
    uint64_t ctr = mode == RefMode::ctr || mode == RefMode::ctr_acpkm
                       ? be64(Buf{iv[0], iv[1], iv[2], iv[3], 0, 0, 0, 0})
                       : 0;
    Buf k = key;
    for (std::size_t at = 0, block = 0; at < in.size(); at += 8, ++block) {
        const std::size_t n = std::min<std::size_t>(8, in.size() - at);
        Buf x(8, 0);
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), n, x.begin());
        Buf y(8), feed;
        switch (mode) {
        case RefMode::ecb: y = e.crypt(x, decrypt); break;
        case RefMode::cbc:
            if (decrypt) {
                y = e.crypt(x, true);
                xor_into(y, block_at(reg, 0));
                feed = x;
            } else {
                xor_into(x, block_at(reg, 0));
                y = e.crypt(x);
                feed = y;
            }
            break;
        case RefMode::cfb:
            // The cipher runs forward in both directions; what is fed back is the ciphertext,
            // which is the input when decrypting and the output when encrypting.
            y = e.crypt(block_at(reg, 0));
            xor_into(y, x);
            feed = decrypt ? x : y;
            break;
        case RefMode::ofb: {
            const Buf g = e.crypt(block_at(reg, 0));
            y = g;
            xor_into(y, x);
            feed = g;
            break;
        }
        case RefMode::ctr:
        case RefMode::ctr_acpkm:
            // A new key every 128 blocks, that is 1024 bytes; the first section keeps the original
            // key, and ctr runs on across the change.
            if (mode == RefMode::ctr_acpkm && block > 0 && block % 128 == 0) {
                Buf next;
                for (int i = 0; i < 4; ++i) {
                    // The four blocks hold the bytes 0x80 to 0x9f in order. All are encrypted
                    // under the old key before setkey replaces it.
                    Buf d(8);
                    for (int j = 0; j < 8; ++j)
                        d[static_cast<std::size_t>(j)] =
                            static_cast<unsigned char>(0x80 + 8 * i + j);
                    const Buf c = e.crypt(d);
                    next.insert(next.end(), c.begin(), c.end());
                }
                k = next;
                e.setkey(k);
            }
            y = e.crypt(be64_bytes(ctr++));
            xor_into(y, x);
            break;
        }
        // ECB and CTR leave feed empty, so the register is never touched and ECB works with an
        // empty iv.
        if (!feed.empty()) {
            reg.erase(reg.begin(), reg.begin() + 8);
            reg.insert(reg.end(), feed.begin(), feed.end());
        }
        std::copy_n(y.begin(), n,
                    out.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return out;
}

// Multiplies by x in GF(2^64); a bit shifted out of the top comes back as 0x1b, so
// 0x8000000000000000 becomes 0x1b.
inline uint64_t ref_double(uint64_t r) {
    return (r << 1) ^ ((r >> 63) != 0 ? 0x1b : 0);
}

// OMAC1 over a block (Magma, or GOST 28147-89 under a set).
inline Buf ref_omac(RefBlock &e, const Buf &msg) {
    const uint64_t k1 = ref_double(be64(e.crypt(Buf(8, 0))));
    const uint64_t k2 = ref_double(k1);
    Buf state(8, 0);
    std::size_t at = 0;
    // Strictly more than 8, so a full final block stays behind for masking: 16 bytes run the loop
    // once and use k1, while 5 bytes or an empty message skip it, get padded and use k2.
    for (; msg.size() - at > 8; at += 8) {
        xor_into(state, block_at(msg, at));
        state = e.crypt(state);
    }
    Buf last(msg.begin() + static_cast<std::ptrdiff_t>(at), msg.end());
    uint64_t k = k1;
    if (last.size() < 8) {
        last.push_back(0x80);
        last.resize(8, 0);
        k = k2;
    }
    xor_into(last, be64_bytes(k));
    xor_into(state, last);
    return e.crypt(state);
}

// Shift and add: at step i, a has been doubled i times and is added when bit i of b is set. For b
// = 3 the result is a ^ ref_double(a).
inline uint64_t ref_gf_multiply(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        if ((b >> i) & 1)
            r ^= a;
        a = ref_double(a);
    }
    return r;
}

// MGM: the ciphertext followed by the 8-byte tag.
inline Buf ref_mgm(const Buf &key, const Buf &nonce, const Buf &ad,
                   const Buf &plain) {
    RefBlock e(key);
    Buf n0 = nonce, n1 = nonce;
    // The top bit separates the two starting blocks, so the keystream counter y and the multiplier
    // counter z come from different encryptions.
    n0[0] &= 0x7f;
    n1[0] |= 0x80;
    uint64_t y = be64(e.crypt(n0)), z = be64(e.crypt(n1));
    Buf out;
    for (std::size_t at = 0; at < plain.size(); at += 8) {
        Buf g = e.crypt(be64_bytes(y));
        // Only the low half counts and its carry is dropped: 0x00000001ffffffff is followed by
        // 0x0000000100000000.
        y = (y & 0xffffffff00000000u) | static_cast<uint32_t>(y + 1);
        for (std::size_t i = 0; i < 8 && at + i < plain.size(); ++i)
            out.push_back(plain[at + i] ^ g[i]);
    }
    uint64_t sum = 0;
    // z is shared by all three calls below and never restarts, so their order fixes which
    // multiplier each block gets. A short last block is padded with zeros.
    const auto absorb = [&](const Buf &data) {
        for (std::size_t at = 0; at < data.size(); at += 8) {
            Buf b(8, 0);
            for (std::size_t i = 0; i < 8 && at + i < data.size(); ++i)
                b[i] = data[at + i];
            sum ^= ref_gf_multiply(be64(e.crypt(be64_bytes(z))), be64(b));
            // Here the upper half counts; overflow wraps and leaves the lower half alone.
            z += uint64_t{1} << 32;
        }
    };
    absorb(ad);
    // out must hold only the ciphertext at this point; the tag is appended after the sum is
    // complete.
    absorb(out);
    // Lengths are in bits, associated data in the upper half: 3 and 10 bytes give
    // 0x0000001800000050.
    absorb(
        be64_bytes(uint64_t(8 * ad.size()) << 32 | uint32_t(8 * plain.size())));
    const Buf tag = e.crypt(be64_bytes(sum));
    out.insert(out.end(), tag.begin(), tag.end());
    return out;
}

} // namespace velmoran_test
