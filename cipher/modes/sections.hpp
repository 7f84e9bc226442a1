// Sections of a stream: a mode that changes its key after every section of
// kMeshBlocks blocks (CryptoPro key meshing, CTR-ACPKM) counts the blocks of
// the current section, and before a block that starts a new one changes the
// key. A stream loop asks, before each run of new blocks: open() (change
// the key if the section is full), room() (how many blocks fit in this
// section), take(n) (n blocks go). NoSections never changes the key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modes/chunk.hpp"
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
// key (its acpkm()); the counter runs on. The new key is the encryption of
// a constant under the old one, so a run that fills its section carries
// those blocks after its counter blocks, through the same bulk call
// (append() before the call, close() after it).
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

    // The blocks written at `at` for the call's end (none if the section
    // goes on), and the key taken from their encryption there.
    template <class Cipher>
    std::size_t append(const Cipher &c, unsigned char *at) const {
        static_assert(Cipher::kAcpkmBlocks <= kGammaSpareBlocks);
        if (used != kBlocks)
            return 0;
        c.acpkm_blocks(at);
        return Cipher::kAcpkmBlocks;
    }
    template <class Cipher> void close(Cipher &c, unsigned char *at) {
        c.acpkm_key(at);
        used = 0;
    }
};

} // namespace velmoran::internal
