// OMAC1 contexts: the GOST R 34.13 MAC with Magma, and CMAC over GOST
// 28147-89 under any set (this library's byte conventions), each block
// through the cipher's table-free serial call.
#include "modes/block_primitive.hpp"
#include "modes/mac.hpp"
#include "modes/magma.hpp"
#include "standard/contexts.hpp"

using namespace velmoran::internal;

namespace {

// The cipher of each kind of context.
struct MagmaOf {
    MagmaCipher c;
    explicit MagmaOf(const MagmaMacState &s) : c(s.key) {}
};
struct SetOf {
    SetCipher c;
    explicit SetOf(const CmacState &s) : c(s.set, s.key) {}
};

// The stream has to refer to the fields of s and not to copies: update stores s after feeding the
// stream, and final reads the MAC out of s.state.
template <class State> MacStream stream_of(State &s) {
    return MacStream{s.state, s.pending, s.pendinglen};
}

// Builds the state in a local and then stores it over m, so nothing of an earlier message is
// carried on. The key is copied, but the set is kept as a pointer and must outlive the context.
template <class State, class Context>
int init(Context *m, const Sbox &set, const Key &key) {
    Local<State> st;
    st.s = State{};
    st.s.magic = State::kMagic;
    st.s.set = &set;
    st.s.key = key;
    store_state(m, st.s);
    return 0;
}

template <class State, class CipherOf, class Context>
int update(Context *m, const void *data, std::size_t len) {
    Local<State> st;
    // A pending count of 8 is valid, because OMAC masks the last block with a subkey: a full block
    // may have to wait until more data or final shows whether it is the last. Null data passes
    // when len is 0.
    if (!load_state(m, st.s) || st.s.pendinglen > 8 ||
        (len > 0 && data == nullptr))
        return -1;
    {
        const CipherOf of{st.s};
        mac_update(stream_of(st.s), OmacStep<decltype(of.c)>{of.c},
                   static_cast<const unsigned char *>(data), len);
    }
    store_state(m, st.s);
    return 0;
}

template <class State, class CipherOf, class Context>
int final(Context *m, void *mac, std::size_t maclen) {
    Local<State> st;
    // A refused call returns before the wipe below, so m keeps its state and final can be called
    // again with a valid mac and maclen.
    if (!load_state(m, st.s) || st.s.pendinglen > 8 || mac == nullptr ||
        maclen < 1 || maclen > 8)
        return -1;
    {
        const CipherOf of{st.s};
        omac_final(of.c, stream_of(st.s));
    }
    // A short MAC is the leading part of the full one: maclen 4 gives the first 4 of the 8 bytes.
    copy_bytes(static_cast<unsigned char *>(mac), st.s.state, maclen);
    // Clears the key along with the rest, so another message needs a new init.
    wipe(m, sizeof *m);
    return 0;
}

} // namespace

extern "C" int velmoran_magma_mac_init(velmoran_magma_mac *m,
                                       const void *key32) {
    if (m == nullptr || key32 == nullptr)
        return -1;
    // Magma takes its key words big-endian, hence its own loader; velmoran_cmac_init uses load_key
    // instead.
    return init<MagmaMacState>(m, magma_sbox(), load_magma_key(key32));
}

extern "C" int velmoran_magma_mac_update(velmoran_magma_mac *m,
                                         const void *data, size_t len) {
    return update<MagmaMacState, MagmaOf>(m, data, len);
}

extern "C" int velmoran_magma_mac_final(velmoran_magma_mac *m, void *mac,
                                        size_t maclen) {
    return final<MagmaMacState, MagmaOf>(m, mac, maclen);
}

extern "C" int velmoran_magma_mac_clear(velmoran_magma_mac *m) {
    return clear_context(m);
}

extern "C" int velmoran_cmac_init(velmoran_cmac *m, const velmoran_sbox *s,
                                  const void *key32) {
    // A null s is not an error here: it selects the built-in set.
    if (m == nullptr || key32 == nullptr)
        return -1;
    return init<CmacState>(m, set_or_builtin(s), load_key(key32));
}

extern "C" int velmoran_cmac_update(velmoran_cmac *m, const void *data,
                                    size_t len) {
    return update<CmacState, SetOf>(m, data, len);
}

extern "C" int velmoran_cmac_final(velmoran_cmac *m, void *mac, size_t maclen) {
    return final<CmacState, SetOf>(m, mac, maclen);
}

extern "C" int velmoran_cmac_clear(velmoran_cmac *m) {
    return clear_context(m);
}
