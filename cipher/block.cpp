// Single-block encryption and decryption.
#include "gost_core.hpp"
#include "velmoran.h"

using namespace velmoran;

// Transforms one 8-byte block per call, loading the raw key afresh each time, so no state carries
// over between calls.
extern "C" void GOST_blockencrypt(const void *in, void *out, const void *key) {
    encrypt_block(static_cast<const unsigned char *>(in),
                  static_cast<unsigned char *>(out), load_key(key));
}

// Takes the same key bytes as encryption; only the order of the round keys is reversed.
extern "C" void GOST_blockdecrypt(const void *in, void *out, const void *key) {
    decrypt_block(static_cast<const unsigned char *>(in),
                  static_cast<unsigned char *>(out), load_key(key));
}
