// CFB byte stream: the register holds the current gamma block with its used
// bytes replaced by ciphertext, so a stream may be split at any byte.
#include "gost_core.hpp"
#include "velmoran.h"

using namespace velmoran;

namespace {

template <bool Decrypt>
void cfb(const void *in, void *out, uint32_t len, void *iv, int32_t *offset,
         const void *key) {
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    // An offset outside 0..7 is the caller's fault; never index outside reg.
    uint32_t pos = static_cast<uint32_t>(*offset) & 7;
    if (len > 0) {
        const Key k = load_key(key);
        for (uint32_t i = 0; i < len; ++i) {
            if (pos == 0)
                encrypt_block(reg, reg, k);
            const unsigned char c = src[i];
            const unsigned char o = static_cast<unsigned char>(c ^ reg[pos]);
            dst[i] = o;
            reg[pos] = Decrypt ? c : o;
            pos = (pos + 1) & 7;
        }
    }
    *offset = static_cast<int32_t>(pos);
}

} // namespace

extern "C" void GOST_cfbencrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    cfb<false>(in, out, len, iv, offset, key);
}

extern "C" void GOST_cfbdecrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    cfb<true>(in, out, len, iv, offset, key);
}
