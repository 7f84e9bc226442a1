// CBC over buffers of any length: a trailing partial block is zero-padded
// on encryption, and decryption reads and writes whole blocks, len rounded
// up. iv is the register.
#include "core/bytes.hpp"
#include "modes/block_primitive.hpp"
#include "modes/cbc.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

extern "C" void GOST_cbcencrypt(const void *in, void *out, int32_t len,
                                void *iv, const void *key) {
    if (len <= 0)
        return;
    const BuiltinTableCipher c{load_key(key)};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    const std::size_t n = static_cast<uint32_t>(len);
    cbc_encrypt(c, reg, 1, src, dst, n / 8);
    if (const std::size_t rest = n % 8; rest > 0) {
        unsigned char last[8] = {};
        copy_bytes(last, src + n - rest, rest);
        cbc_encrypt(c, reg, 1, last, dst + n - rest, 1);
        wipe(last, sizeof last);
    }
}

extern "C" void GOST_cbcdecrypt(const void *in, void *out, int32_t len,
                                void *iv, const void *key) {
    if (len <= 0)
        return;
    const BuiltinTableCipher c{load_key(key)};
    cbc_decrypt(c, static_cast<unsigned char *>(iv), 1,
                static_cast<const unsigned char *>(in),
                static_cast<unsigned char *>(out),
                (static_cast<uint32_t>(len) + 7) / 8);
}
