// HMAC over GOST R 34.11-94 (RFC 2104 with the hash's 32-byte block): the
// inner hash starts from the key XOR ipad, the outer from the key XOR opad.
#include "standard/contexts.hpp"
#include "standard/hash94_state.hpp"
#include "standard/hmac94_state.hpp"

using namespace velmoran::internal;

namespace {

// Also the digest's length, so the digest of a long key fills the key block exactly.
constexpr int kBlock = 32;

// Leaves h having absorbed exactly one block, the padded key, with nothing pending, so the
// caller's data starts on a block boundary. Those 32 bytes do count in the hash's length. The hash
// is started with public_data false, so key and message go through hash_kernel.
void keyed_start(Hash94State &h, const velmoran_sbox *s,
                 const unsigned char (&key)[kBlock], unsigned char pad) {
    unsigned char block[kBlock];
    for (int i = 0; i < kBlock; ++i)
        block[i] = static_cast<unsigned char>(key[i] ^ pad);
    hash94_start(h, s, false);
    hash94_update(h, block, kBlock);
    wipe(block, sizeof block);
}

// load_state compares only the outer magic word. The two nested states need their own check, since
// hash94_update uses their pending counts as offsets.
bool live(const Hmac94State &m) {
    return m.inner.magic == Hash94State::kMagic &&
           m.outer.magic == Hash94State::kMagic && m.inner.pendingcount < 32 &&
           m.outer.pendingcount < 32;
}

} // namespace

void velmoran::internal::hmac94_start(Hmac94State &m, const velmoran_sbox *s,
                                      const unsigned char *key,
                                      std::size_t keylen) {
    // The key zero-padded to a block, or its digest if it is longer.
    unsigned char k[kBlock] = {};
    // A key of exactly 32 bytes is used as it is; one of 33 is replaced by its digest under the
    // same set. An empty key leaves k all zero, and key may then be null.
    if (keylen > kBlock) {
        Local<Hash94State> h;
        hash94_start(h.s, s, false);
        hash94_update(h.s, key, keylen);
        hash94_finish(h.s, k);
    } else if (keylen > 0) {
        copy_bytes(k, key, keylen);
    }
    m = Hmac94State{};
    m.magic = Hmac94State::kMagic;
    keyed_start(m.inner, s, k, 0x36);
    keyed_start(m.outer, s, k, 0x5c);
    wipe(k, sizeof k);
}

// Yields H((k ^ opad) || H((k ^ ipad) || message)). Until now m.outer has seen only its key block,
// because updates go to m.inner alone.
void velmoran::internal::hmac94_finish(Hmac94State &m, unsigned char *mac) {
    unsigned char inner[32];
    hash94_finish(m.inner, inner);
    // The inner digest is one whole block, so the outer hash ends at 64 bytes with nothing pending
    // to pad.
    hash94_update(m.outer, inner, sizeof inner);
    hash94_finish(m.outer, mac);
    wipe(inner, sizeof inner);
}

extern "C" int velmoran_hmac94_init(velmoran_hmac94 *m, const velmoran_sbox *s,
                                    const void *key, size_t keylen) {
    if (m == nullptr || (key == nullptr && keylen > 0))
        return -1;
    Local<Hmac94State> st;
    hmac94_start(st.s, s, static_cast<const unsigned char *>(key), keylen);
    start_state(m, st.s);
    return 0;
}

extern "C" int velmoran_hmac94_update(velmoran_hmac94 *m, const void *data,
                                      size_t len) {
    Local<Hmac94State> st;
    if (!load_state(m, st.s) || !live(st.s) || (len > 0 && data == nullptr))
        return -1;
    hash94_update(st.s.inner, static_cast<const unsigned char *>(data), len);
    store_state(m, st.s);
    return 0;
}

extern "C" int velmoran_hmac94_final(velmoran_hmac94 *m, void *mac32) {
    Local<Hmac94State> st;
    if (!load_state(m, st.s) || !live(st.s) || mac32 == nullptr)
        return -1;
    hmac94_finish(st.s, static_cast<unsigned char *>(mac32));
    // Wipes both nested states too, and with them the chains derived from the key.
    wipe(m, sizeof *m);
    return 0;
}

extern "C" int velmoran_hmac94_clear(velmoran_hmac94 *m) {
    return clear_context(m);
}
