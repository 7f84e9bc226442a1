// IMIT, the standard's MAC: a CBC-MAC of the MAC rounds, block by block,
// without tables.
#include "standard/cipher_context.hpp"

using namespace velmoran::internal;

namespace {

Key key_of(const velmoran_imit &m) {
    Key k;
    for (int i = 0; i < 8; ++i)
        k.k[i] = m.key[i];
    return k;
}

void absorb(velmoran_imit &m, Key &k, const unsigned char *block) {
    if ((m.flags & VELMORAN_KEY_MESHING) != 0 && m.meshed == kMeshBlocks) {
        mesh_key(*m.sbox, k, nullptr);
        for (int i = 0; i < 8; ++i)
            m.key[i] = k.k[i];
        m.meshed = 0;
    }
    ++m.meshed;
    uint32_t a = m.state[0] ^ load32(block), b = m.state[1] ^ load32(block + 4);
    run_rounds(*m.sbox, a, b, k, kEncryptOrder, kMacRounds);
    m.state[0] = a;
    m.state[1] = b;
    if (m.blocks < 2)
        ++m.blocks;
}

} // namespace

extern "C" int velmoran_imit_init(velmoran_imit *m, const velmoran_sbox *s,
                                  const void *key32, const void *iv8,
                                  unsigned flags) {
    if (m == nullptr || key32 == nullptr ||
        (flags & ~VELMORAN_KEY_MESHING) != 0)
        return -1;
    m->sbox = s != nullptr ? s : &builtin_sbox();
    ScopedKey k{load_key(key32)};
    for (int i = 0; i < 8; ++i)
        m->key[i] = k.k.k[i];
    const auto *iv = static_cast<const unsigned char *>(iv8);
    m->state[0] = iv != nullptr ? load32(iv) : 0;
    m->state[1] = iv != nullptr ? load32(iv + 4) : 0;
    for (auto &byte : m->pending)
        byte = 0;
    m->pendinglen = 0;
    m->blocks = 0;
    m->meshed = 0;
    m->flags = flags;
    return 0;
}

extern "C" void velmoran_imit_update(velmoran_imit *m, const void *data,
                                     size_t len) {
    if (m == nullptr || m->sbox == nullptr || m->pendinglen > 8 ||
        (len > 0 && data == nullptr))
        return;
    const auto *src = static_cast<const unsigned char *>(data);
    ScopedKey k{key_of(*m)};
    // A full pending block waits for more data, so final sees the last one.
    for (; len > 0; --len) {
        if (m->pendinglen == 8) {
            absorb(*m, k.k, m->pending);
            m->pendinglen = 0;
        }
        m->pending[m->pendinglen++] = *src++;
    }
}

extern "C" int velmoran_imit_final(velmoran_imit *m, void *mac, size_t maclen) {
    if (m == nullptr || m->sbox == nullptr || m->pendinglen > 8 ||
        mac == nullptr || maclen < 1 || maclen > 8)
        return -1;
    ScopedKey k{key_of(*m)};
    if (m->pendinglen > 0) {
        for (uint32_t i = m->pendinglen; i < 8; ++i)
            m->pending[i] = 0;
        absorb(*m, k.k, m->pending);
    }
    if (m->blocks == 1) {
        const unsigned char zero[8] = {};
        absorb(*m, k.k, zero);
    }
    unsigned char out[8];
    store32(out, m->state[0]);
    store32(out + 4, m->state[1]);
    copy_bytes(static_cast<unsigned char *>(mac), out, maclen);
    wipe(m, sizeof *m);
    return 0;
}
