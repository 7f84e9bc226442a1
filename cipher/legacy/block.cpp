// Single-block encryption and decryption.
#include "core/table_rounds.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

// Takes exactly one 8-byte block through the built-in set's expanded byte tables, the same path as
// BuiltinTableCipher's serial call.
extern "C" void GOST_blockencrypt(const void *in, void *out, const void *key) {
    encrypt_block(static_cast<const unsigned char *>(in),
                  static_cast<unsigned char *>(out), load_key(key));
}

// The key is loaded afresh on each call, so no state carries over between blocks.
extern "C" void GOST_blockdecrypt(const void *in, void *out, const void *key) {
    decrypt_block(static_cast<const unsigned char *>(in),
                  static_cast<unsigned char *>(out), load_key(key));
}
