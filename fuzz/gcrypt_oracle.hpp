// libgcrypt as the fuzz targets' oracle: its start, and one call of a
// GOST 28147-89 mode or of the IMIT over a whole buffer, any failure a
// failed check.
#pragma once

#include <gcrypt.h>

#include <cstdint>
#include <vector>

#include "fuzz_check.hpp"

namespace velmoran_fuzz {

// libgcrypt started as a program that uses it must: its version checked,
// then its initialisation declared finished. For LLVMFuzzerInitialize.
inline void start_gcrypt() {
    FUZZ_CHECK(gcry_check_version(GCRYPT_VERSION) != nullptr);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

// `in` through libgcrypt's `algo` in `mode` under the S-box set `oid`
// (libgcrypt's default set when null); iv is not used in ECB.
inline std::vector<uint8_t> gcry_run(int algo, int mode, const char *oid,
                                     const std::vector<uint8_t> &key,
                                     const std::vector<uint8_t> &iv,
                                     const std::vector<uint8_t> &in,
                                     bool decrypt) {
    gcry_cipher_hd_t h;
    FUZZ_CHECK(gcry_cipher_open(&h, algo, mode, 0) == 0);
    if (oid != nullptr)
        FUZZ_CHECK(gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid),
                                   0) == 0);
    FUZZ_CHECK(gcry_cipher_setkey(h, key.data(), key.size()) == 0);
    if (mode != GCRY_CIPHER_MODE_ECB)
        FUZZ_CHECK(gcry_cipher_setiv(h, iv.data(), iv.size()) == 0);
    std::vector<uint8_t> out(in.size());
    const gcry_error_t err =
        decrypt ? gcry_cipher_decrypt(h, out.data(), out.size(), in.data(),
                                      in.size())
                : gcry_cipher_encrypt(h, out.data(), out.size(), in.data(),
                                      in.size());
    FUZZ_CHECK(err == 0);
    gcry_cipher_close(h);
    return out;
}

// The IMIT of data under the S-box set `oid`, from iv (libgcrypt's zero
// start when iv is empty).
inline std::vector<uint8_t> gcry_imit(const char *oid,
                                      const std::vector<uint8_t> &key,
                                      const std::vector<uint8_t> &iv,
                                      const std::vector<uint8_t> &data) {
    gcry_mac_hd_t h;
    FUZZ_CHECK(gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr) == 0);
    FUZZ_CHECK(gcry_mac_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>(oid), 0) ==
               0);
    FUZZ_CHECK(gcry_mac_setkey(h, key.data(), key.size()) == 0);
    if (!iv.empty())
        FUZZ_CHECK(gcry_mac_setiv(h, iv.data(), iv.size()) == 0);
    FUZZ_CHECK(gcry_mac_write(h, data.data(), data.size()) == 0);
    std::vector<uint8_t> mac(8);
    size_t n = mac.size();
    FUZZ_CHECK(gcry_mac_read(h, mac.data(), &n) == 0 && n == 8);
    gcry_mac_close(h);
    return mac;
}

} // namespace velmoran_fuzz
