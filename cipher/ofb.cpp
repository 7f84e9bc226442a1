// OFB (counter-stepped gamma). Every call first re-encrypts the register.
//
// A call entered mid-block (offset 1..7) combines the bytes up to the next
// boundary with the register as it stands after that entry encryption. When
// the previous call made a gamma block it left the counter that block came
// from, so re-encrypting it gives exactly the gamma block in use: a stream
// split at any byte carries on with the unused rest of that block.
#include "gost_core.hpp"
#include "ofb_counter.hpp"
#include "velmoran.h"

using namespace velmoran;

extern "C" void GOST_ofbencrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    auto *reg = static_cast<unsigned char *>(iv);
    const Key k = load_key(key);
    uint32_t pos = static_cast<uint32_t>(*offset) & 7;

    encrypt_block(reg, reg, k);
    unsigned char gamma[8];
    for (int i = 0; i < 8; ++i)
        gamma[i] = reg[i];

    for (uint32_t i = 0; i < len; ++i) {
        if (pos == 0) {
            store32(reg, ofb_step0(load32(reg)));
            store32(reg + 4, ofb_step1(load32(reg + 4)));
            encrypt_block(reg, gamma, k);
        }
        dst[i] = static_cast<unsigned char>(src[i] ^ gamma[pos]);
        pos = (pos + 1) & 7;
    }
    *offset = static_cast<int32_t>(pos);
}

// Combining with the gamma is its own inverse: one entry point, two names.
extern "C" void GOST_ofbdecrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key)
    __attribute__((alias("GOST_ofbencrypt")));
