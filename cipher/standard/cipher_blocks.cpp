// The standard interface's cipher context: set-up, clearing, ECB and CBC.
#include "modes/block_primitive.hpp"
#include "modes/cbc.hpp"
#include "standard/cipher_mode.hpp"

using namespace velmoran::internal;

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
    if (iv8 != nullptr)
        copy_bytes(st.s.reg, static_cast<const unsigned char *>(iv8), 8);
    start_state(c, st.s);
    return 0;
}

extern "C" int velmoran_cipher_clear(velmoran_cipher *c) {
    return clear_context(c);
}

namespace {

template <bool Decrypt>
int ecb(velmoran_cipher *c, const void *in, void *out, std::size_t len) {
    Local<CipherState> st;
    if (len % 8 != 0 || !open_mode(c, CipherMode::ecb, in, out, len, st.s))
        return -1;
    const SetCipher cipher{st.s.set, st.s.key};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    if (Decrypt)
        cipher.decrypt(src, dst, len / 8);
    else
        cipher.encrypt(src, dst, len / 8);
    store_state(c, st.s);
    return 0;
}

template <bool Decrypt>
int cbc(velmoran_cipher *c, const void *in, void *out, std::size_t len) {
    Local<CipherState> st;
    if (len % 8 != 0 || !open_mode(c, CipherMode::cbc, in, out, len, st.s))
        return -1;
    const SetCipher cipher{st.s.set, st.s.key};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    if (Decrypt)
        cbc_decrypt(cipher, st.s.reg, 1, src, dst, len / 8);
    else
        cbc_encrypt(cipher, st.s.reg, 1, src, dst, len / 8);
    store_state(c, st.s);
    return 0;
}

} // namespace

extern "C" int velmoran_ecb_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return ecb<false>(c, in, out, len);
}

extern "C" int velmoran_ecb_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return ecb<true>(c, in, out, len);
}

extern "C" int velmoran_cbc_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return cbc<false>(c, in, out, len);
}

extern "C" int velmoran_cbc_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return cbc<true>(c, in, out, len);
}
