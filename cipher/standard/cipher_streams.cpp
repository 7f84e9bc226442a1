// The standard interface's byte streams: CFB and the counter mode, with or
// without key meshing. CFB keeps the legacy register layout; the counter
// mode keeps the counter in reg and the current gamma block in gamma.
#include "modes/block_primitive.hpp"
#include "modes/cfb.hpp"
#include "modes/counter.hpp"
#include "modes/counter_steps.hpp"
#include "standard/cipher_mode.hpp"

using namespace velmoran::internal;

namespace {

// Runs CFB and the counter mode as byte streams over a context. Each call loads the state into a
// local, lets the mode's loop advance the register, the position in the gamma block and the
// section's block count, then stores the state, so the next call carries on mid-block. Nothing
// reaches the context until store_state.
template <bool Decrypt>
int cfb(velmoran_cipher *c, const void *in, void *out, std::size_t len) {
    Local<CipherState> st;
    if (!open_mode(c, CipherMode::cfb, in, out, len, st.s))
        return -1;
    CipherState &s = st.s;
    SetCipher cipher{s.set, s.key};
    cfb_crypt<Decrypt>(cipher, CfbStream{s.reg, 1, s.reg, s.pos},
                       MeshedSections{s.meshing != 0, s.used},
                       static_cast<const unsigned char *>(in),
                       static_cast<unsigned char *>(out), len);
    // Meshing replaces the key inside cipher. Without this copy the next call would resume under
    // the old key, though s.used already counts blocks of the new section.
    s.key = cipher.key;
    store_state(c, s);
    return 0;
}

} // namespace

extern "C" int velmoran_cfb_encrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return cfb<false>(c, in, out, len);
}

extern "C" int velmoran_cfb_decrypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len) {
    return cfb<true>(c, in, out, len);
}

extern "C" int velmoran_cnt_crypt(velmoran_cipher *c, const void *in, void *out,
                                  size_t len) {
    Local<CipherState> st;
    if (!open_mode(c, CipherMode::cnt, in, out, len, st.s))
        return -1;
    CipherState &s = st.s;
    SetCipher cipher{s.set, s.key};
    // The counter starts from the encrypted IV, made once, under the initial key and before any
    // meshing. An empty call leaves started at 0, so the first call with data still does it; a
    // second encryption would break the counter's run.
    if (s.started == 0 && len > 0) {
        cipher.encrypt(s.reg, s.reg, 1);
        s.started = 1;
    }
    counter_crypt<StandardCounter>(cipher, CounterStream{s.reg, s.gamma, s.pos},
                                   MeshedSections{s.meshing != 0, s.used},
                                   static_cast<const unsigned char *>(in),
                                   static_cast<unsigned char *>(out), len);
    s.key = cipher.key;
    store_state(c, s);
    return 0;
}
