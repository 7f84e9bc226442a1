// HMAC over GOST R 34.11-94 (RFC 2104 with the hash's 32-byte block): the
// inner hash starts from the key XOR ipad, the outer from the key XOR opad.
#include "core/bytes.hpp"
#include "velmoran.h"
#include "core/bytes.hpp"

using velmoran::internal::wipe;

namespace {

constexpr int kBlock = 32;

void keyed_start(velmoran_hash94 *h, const velmoran_sbox *s,
                 const unsigned char (&key)[kBlock], unsigned char pad) {
    unsigned char block[kBlock];
    for (int i = 0; i < kBlock; ++i)
        block[i] = static_cast<unsigned char>(key[i] ^ pad);
    velmoran_hash94_init(h, s);
    velmoran_hash94_update(h, block, kBlock);
    wipe(block, sizeof block);
}

} // namespace

extern "C" int velmoran_hmac94_init(velmoran_hmac94 *m, const velmoran_sbox *s,
                                    const void *key, size_t keylen) {
    if (m == nullptr || (key == nullptr && keylen > 0))
        return -1;
    // The key zero-padded to a block, or its digest if it is longer.
    unsigned char k[kBlock] = {};
    if (keylen > kBlock) {
        velmoran_hash94 h;
        velmoran_hash94_init(&h, s);
        velmoran_hash94_update(&h, key, keylen);
        velmoran_hash94_final(&h, k);
        wipe(&h, sizeof h);
    } else if (keylen > 0) {
        velmoran::internal::copy_bytes(
            k, static_cast<const unsigned char *>(key), keylen);
    }
    keyed_start(&m->inner, s, k, 0x36);
    keyed_start(&m->outer, s, k, 0x5c);
    wipe(k, sizeof k);
    return 0;
}

extern "C" void velmoran_hmac94_update(velmoran_hmac94 *m, const void *data,
                                       size_t len) {
    velmoran_hash94_update(&m->inner, data, len);
}

extern "C" void velmoran_hmac94_final(velmoran_hmac94 *m, void *mac32) {
    unsigned char inner[32];
    velmoran_hash94_final(&m->inner, inner);
    velmoran_hash94_update(&m->outer, inner, sizeof inner);
    velmoran_hash94_final(&m->outer, mac32);
    wipe(inner, sizeof inner);
    wipe(m, sizeof *m);
}
