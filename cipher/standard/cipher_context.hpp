// The standard interface's contexts as the modes see them.
#pragma once

#include "core/bytes.hpp"
#include "modes/key_meshing.hpp"
#include "velmoran.h"

namespace velmoran::internal {

inline const Sbox &set_of(const velmoran_cipher &c) { return *c.sbox; }

// The key words of c, to be wiped by the caller after use.
inline Key key_of(const velmoran_cipher &c) {
    Key k;
    for (int i = 0; i < 8; ++i)
        k.k[i] = c.key[i];
    return k;
}

inline void store_key(velmoran_cipher &c, const Key &k) {
    for (int i = 0; i < 8; ++i)
        c.key[i] = k.k[i];
}

// A Key wiped when it goes out of scope.
struct ScopedKey {
    Key k;
    ~ScopedKey() { wipe(&k, sizeof k); }
};

inline bool meshing(const velmoran_cipher &c) {
    return (c.flags & VELMORAN_KEY_MESHING) != 0;
}

// Meshes c's key (and k, its copy) if 1024 bytes have gone since the last
// meshing, transforming block (the register or the counter).
inline void mesh_if_due(velmoran_cipher &c, Key &k, unsigned char *block) {
    if (meshing(c) && c.blocks == kMeshBlocks) {
        mesh_key(set_of(c), k, block);
        store_key(c, k);
        c.blocks = 0;
    }
}

// How many of n gamma blocks may go under the current key, once
// mesh_if_due has run; counts them.
inline std::size_t take_blocks(velmoran_cipher &c, std::size_t n) {
    if (!meshing(c))
        return n;
    const std::size_t left = kMeshBlocks - c.blocks;
    const std::size_t m = n < left ? n : left;
    c.blocks += static_cast<uint32_t>(m);
    return m;
}

} // namespace velmoran::internal
