// CFB byte stream: iv is the register, with the legacy layout (the current
// gamma block with its used bytes replaced by ciphertext), and *offset the
// position inside it, so a stream may be split at any byte.
#include "modes/block_primitive.hpp"
#include "modes/cfb.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

namespace {

template <bool Decrypt>
void cfb(const void *in, void *out, uint32_t len, void *iv, int32_t *offset,
         const void *key) {
    // An offset outside 0..7 is the caller's fault; never index outside reg.
    uint32_t pos = static_cast<uint32_t>(*offset) & 7;
    if (len > 0) {
        BuiltinTableCipher c{load_key(key)};
        auto *reg = static_cast<unsigned char *>(iv);
        cfb_crypt<Decrypt>(c, CfbStream{reg, 1, reg, pos}, NoSections{},
                           static_cast<const unsigned char *>(in),
                           static_cast<unsigned char *>(out), len);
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
