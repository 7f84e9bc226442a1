// Sections of a stream: a mode that changes its key after every section of
// kMeshBlocks blocks (CryptoPro key meshing, CTR-ACPKM) counts the blocks of
// the current section, and before a block that starts a new one changes the
// key. A stream loop asks, before each run of new blocks: open() (change
// the key if the section is full), room() (how many blocks fit in this
// section), take(n) (n blocks go). NoSections never changes the key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modes/key_meshing.hpp"

namespace velmoran::internal {

struct NoSections {
    template <class Cipher> void open(Cipher &, unsigned char *) {}
    std::size_t room() const { return SIZE_MAX; }
    void take(std::size_t) {}
};

// CryptoPro key meshing: when a section is full the key becomes its own
// ECB decryption of the meshing constant and block (the CFB register, the
// counter; none for the IMIT) its encryption under the new key.
struct MeshedSections {
    bool on;
    uint32_t &used; // blocks of the current section already used

    template <class Cipher> void open(Cipher &c, unsigned char *block) {
        if (on && used == kMeshBlocks) {
            mesh_key(*c.set, c.key, block, *c.bulk);
            used = 0;
        }
    }
    std::size_t room() const { return on ? kMeshBlocks - used : SIZE_MAX; }
    void take(std::size_t n) {
        if (on)
            used += static_cast<uint32_t>(n);
    }
};

// CTR-ACPKM: when a section of 1024 bytes is full the cipher changes its
// key (its acpkm()); the counter runs on.
struct AcpkmSections {
    uint32_t &used; // blocks of the current section already used

    static constexpr uint32_t kBlocks = 1024 / 8;

    template <class Cipher> void open(Cipher &c, unsigned char *) {
        if (used == kBlocks) {
            c.acpkm();
            used = 0;
        }
    }
    std::size_t room() const { return kBlocks - used; }
    void take(std::size_t n) { used += static_cast<uint32_t>(n); }
};

} // namespace velmoran::internal
