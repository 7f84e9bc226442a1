// libgcrypt as the tests' oracle: its GOST 28147-89 cipher and IMIT in one
// call over a whole input, every libgcrypt call checked. Include only from
// tests linked with libgcrypt.
#pragma once

#include <gtest/gtest.h>

#include <gcrypt.h>

#include <cstddef>
#include <vector>

namespace velmoran_test {

// `in` through libgcrypt's `algo` in `mode` under the S-box set `oid`
// (libgcrypt's default set, the GOST R 34.11-94 test set, when null); an
// empty iv is not set.
inline std::vector<unsigned char>
gcry_cipher(int algo, int mode, const char *oid,
            const std::vector<unsigned char> &key,
            const std::vector<unsigned char> &iv,
            const std::vector<unsigned char> &in, bool decrypt) {
    gcry_cipher_hd_t h;
    EXPECT_EQ(gcry_cipher_open(&h, algo, mode, 0), 0u);
    if (oid != nullptr) {
        EXPECT_EQ(
            gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0),
            0u);
    }
    EXPECT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
    if (!iv.empty()) {
        EXPECT_EQ(gcry_cipher_setiv(h, iv.data(), iv.size()), 0u);
    }
    std::vector<unsigned char> out(in.size());
    const auto err = decrypt ? gcry_cipher_decrypt(h, out.data(), out.size(),
                                                   in.data(), in.size())
                             : gcry_cipher_encrypt(h, out.data(), out.size(),
                                                   in.data(), in.size());
    EXPECT_EQ(err, 0u);
    gcry_cipher_close(h);
    return out;
}

// libgcrypt's IMIT of `in` under the set `oid` from iv, maclen bytes.
inline std::vector<unsigned char>
gcry_imit(const char *oid, const std::vector<unsigned char> &key,
          const std::vector<unsigned char> &iv,
          const std::vector<unsigned char> &in, std::size_t maclen) {
    gcry_mac_hd_t h;
    EXPECT_EQ(gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr), 0u);
    EXPECT_EQ(gcry_mac_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0),
              0u);
    EXPECT_EQ(gcry_mac_setkey(h, key.data(), key.size()), 0u);
    EXPECT_EQ(gcry_mac_setiv(h, iv.data(), iv.size()), 0u);
    EXPECT_EQ(gcry_mac_write(h, in.data(), in.size()), 0u);
    std::vector<unsigned char> mac(maclen);
    std::size_t len = maclen;
    EXPECT_EQ(gcry_mac_read(h, mac.data(), &len), 0u);
    EXPECT_EQ(len, maclen);
    gcry_mac_close(h);
    return mac;
}

} // namespace velmoran_test
