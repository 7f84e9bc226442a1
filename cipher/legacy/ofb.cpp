// OFB (counter-stepped gamma, LegacyOfbCounter). Every call first
// re-encrypts the register.
//
// A call entered mid-block (offset 1..7) combines the bytes up to the next
// boundary with the register as it stands after that entry encryption. When
// the previous call made a gamma block it left the counter that block came
// from, so re-encrypting it gives exactly the gamma block in use: a stream
// split at any byte carries on with the unused rest of that block.
#include "modes/block_primitive.hpp"
#include "modes/counter.hpp"
#include "modes/counter_steps.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

extern "C" void GOST_ofbencrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key) {
    BuiltinTableCipher c{load_key(key)};
    auto *reg = static_cast<unsigned char *>(iv);
    uint32_t pos = static_cast<uint32_t>(*offset) & 7;
    c.encrypt(reg, reg, 1);
    unsigned char gamma[8];
    copy_bytes(gamma, reg, 8);
    counter_crypt<LegacyOfbCounter>(c, CounterStream{reg, gamma, pos},
                                    NoSections{},
                                    static_cast<const unsigned char *>(in),
                                    static_cast<unsigned char *>(out), len);
    *offset = static_cast<int32_t>(pos);
    wipe(gamma, sizeof gamma);
}

// Combining with the gamma is its own inverse: one entry point, two names.
extern "C" void GOST_ofbdecrypt(const void *in, void *out, uint32_t len,
                                void *iv, int32_t *offset, const void *key)
    __attribute__((alias("GOST_ofbencrypt")));
