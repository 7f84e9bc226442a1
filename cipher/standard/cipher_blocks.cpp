// The standard interface's cipher context: set-up, clearing, ECB and CBC.
#include "modes/block_primitive.hpp"
#include "standard/block_calls.hpp"
#include "standard/cipher_mode.hpp"

using namespace velmoran::internal;

// Sets up a cipher context and runs ECB and CBC on it. Set-up fills a local state and hands it
// over whole through start_state, so a refused call leaves the context untouched. The mode calls
// share one path: blocks() picks the mode, and whole_blocks reads the state, makes a cipher from
// it and stores it back. The first mode call fixes the mode, so a context used for ECB then
// refuses CBC.
extern "C" int velmoran_cipher_init(velmoran_cipher *c, const velmoran_sbox *s,
                                    const void *key32, const void *iv8,
                                    unsigned flags) {
    if (c == nullptr || key32 == nullptr ||
        (flags & ~VELMORAN_KEY_MESHING) != 0)
        return -1;
    Local<CipherState> st;
    st.s = CipherState{};
    st.s.magic = CipherState::kMagic;
    st.s.meshing = (flags & VELMORAN_KEY_MESHING) != 0;
    st.s.set = &set_or_builtin(s);
    st.s.key = load_key(key32);
    // With no IV the register stays as CipherState{} left it; ECB does not read it.
    if (iv8 != nullptr)
        copy_bytes(st.s.reg, static_cast<const unsigned char *>(iv8), 8);
    start_state(c, st.s);
    return 0;
}

extern "C" int velmoran_cipher_clear(velmoran_cipher *c) {
    return clear_context(c);
}

namespace {

// A length of 20 returns -1 before the state is read, 24 is three blocks, and 0 succeeds yet still
// fixes the mode.
template <bool Cbc, bool Decrypt>
int blocks(velmoran_cipher *c, const void *in, void *out, std::size_t len) {
    return whole_blocks<CipherState, Cbc, Decrypt>(
        c, Cbc ? CipherMode::cbc : CipherMode::ecb, in, out, len, open_mode,
        [](const CipherState &s) {
            // This cipher's key is not written back to the state, so the meshing flag has no
            // effect in ECB or CBC.
            return SetCipher{s.set, s.key};
        },
        [](const CipherState &) { return std::size_t{1}; });
}

} // namespace

extern "C" int velmoran_ecb_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return blocks<false, false>(c, in, out, len);
}

extern "C" int velmoran_ecb_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return blocks<false, true>(c, in, out, len);
}

extern "C" int velmoran_cbc_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return blocks<true, false>(c, in, out, len);
}

extern "C" int velmoran_cbc_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return blocks<true, true>(c, in, out, len);
}
