// IMIT, the standard's MAC: a CBC-MAC of the 16 MAC rounds, block by
// block, through the table-free packed rounds, with or without key
// meshing.
#include "modes/block_primitive.hpp"
#include "modes/mac.hpp"
#include "modes/sections.hpp"
#include "standard/contexts.hpp"

using namespace velmoran::internal;

namespace {

// Absorbs whole blocks into s, meshing the key as its sections fill.
struct ImitStep {
    ImitState &s;
    // Holds the working key while blocks are absorbed. Meshing changes this one, not s.key, until
    // the destructor copies it back.
    SetCipher cipher;

    explicit ImitStep(ImitState &state)
        : s(state), cipher(state.set, state.key) {}
    // Without this a meshed key would be lost between calls while s.used moved on, and key and
    // section count would no longer agree.
    ~ImitStep() { s.key = cipher.key; }

    // Takes one block. The section is opened before the rounds because that may mesh the key, and
    // the block must run under the key of its own section; take then counts the block in s.used.
    void operator()(unsigned char *state, const unsigned char *block) {
        MeshedSections sections{s.meshing != 0, s.used};
        sections.open(cipher, nullptr);
        sections.take(1);
        const Sbox &set = *cipher.set;
        const Key &key = cipher.key;
        mac_rounds_step(state, block, [&set, &key](uint32_t &a, uint32_t &b) {
            run_rounds(set, a, b, key, kEncryptOrder, kMacRounds);
        });
        // Stops at 2, since final only has to tell one block from more, and so cannot wrap on a
        // long message.
        if (s.blocks < 2)
            ++s.blocks;
    }
};

MacStream stream_of(ImitState &s) {
    return MacStream{s.state, s.pending, s.pendinglen};
}

} // namespace

extern "C" int velmoran_imit_init(velmoran_imit *m, const velmoran_sbox *s,
                                  const void *key32, const void *iv8,
                                  unsigned flags) {
    if (m == nullptr || key32 == nullptr ||
        (flags & ~VELMORAN_KEY_MESHING) != 0)
        return -1;
    Local<ImitState> st;
    st.s = ImitState{};
    st.s.magic = ImitState::kMagic;
    st.s.meshing = (flags & VELMORAN_KEY_MESHING) != 0;
    st.s.set = &set_or_builtin(s);
    st.s.key = load_key(key32);
    // Without an IV the chaining state stays at the zeros set above.
    if (iv8 != nullptr)
        copy_bytes(st.s.state, static_cast<const unsigned char *>(iv8), 8);
    start_state(m, st.s);
    return 0;
}

extern "C" int velmoran_imit_update(velmoran_imit *m, const void *data,
                                    size_t len) {
    Local<ImitState> st;
    // A count of 8 is valid here, unlike the hash's limit of 31 for its 32-byte block: a full
    // block may wait in pending.
    if (!load_state(m, st.s) || st.s.pendinglen > 8 ||
        (len > 0 && data == nullptr))
        return -1;
    {
        // Scoped so that the destructor has put the key back into st.s before store_state copies
        // it out.
        ImitStep step{st.s};
        mac_update(stream_of(st.s), step,
                   static_cast<const unsigned char *>(data), len);
    }
    store_state(m, st.s);
    return 0;
}

extern "C" int velmoran_imit_final(velmoran_imit *m, void *mac, size_t maclen) {
    Local<ImitState> st;
    if (!load_state(m, st.s) || st.s.pendinglen > 8 || mac == nullptr ||
        maclen < 1 || maclen > 8)
        return -1;
    {
        ImitStep step{st.s};
        if (st.s.pendinglen > 0) {
            pad_with_zeros(stream_of(st.s));
            step(st.s.state, st.s.pending);
        }
        // A message of a single block gets a zero block after it. This test follows the padding
        // step, which also counts: 5 bytes give one padded block, then the zero block; 9 bytes
        // give two blocks and no more. An empty message runs no block, so its MAC is the starting
        // state.
        if (st.s.blocks == 1) {
            const unsigned char zero[8] = {};
            step(st.s.state, zero);
        }
    }
    // A shorter MAC is the first maclen bytes of the state.
    copy_bytes(static_cast<unsigned char *>(mac), st.s.state, maclen);
    wipe(m, sizeof *m);
    return 0;
}

extern "C" int velmoran_imit_clear(velmoran_imit *m) {
    return clear_context(m);
}
