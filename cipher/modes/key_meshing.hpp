// CryptoPro key meshing: after every 1024 bytes a mode's key becomes its own
// ECB decryption of the constant C, and the mode's current block (the CFB
// register, the counter) its encryption under the new key.
#pragma once

#include "core/bytes.hpp"
#include "kernels/registry.hpp"

namespace velmoran::internal {

// Blocks between two meshings.
constexpr uint32_t kMeshBlocks = 1024 / 8;

inline constexpr unsigned char kMeshConstant[32] = {
    0x69, 0x00, 0x72, 0x22, 0x64, 0xC9, 0x04, 0x23, 0x8D, 0x3A, 0xDB,
    0x96, 0x46, 0xE9, 0x2A, 0xC4, 0x18, 0xFE, 0xAC, 0x94, 0x00, 0xED,
    0x07, 0x12, 0xC0, 0x86, 0xDC, 0xC2, 0xEF, 0x4C, 0xA9, 0x2B};

// Replaces key by its meshed form and, if block is not null, encrypts the
// 8 bytes at block under the new key, both on the call's constant-time
// bulk kernel.
inline void mesh_key(const Sbox &s, Key &key, unsigned char *block,
                     const BulkKernel &bulk) {
    unsigned char k[32];
    bulk.fn.decrypt(s, kMeshConstant, k, 4, key);
    key = load_key(k);
    wipe(k, sizeof k);
    if (block)
        bulk.fn.encrypt(s, block, block, 1, key);
}

} // namespace velmoran::internal
