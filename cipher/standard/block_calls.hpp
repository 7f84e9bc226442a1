// ECB and CBC as both cipher contexts run them: whole blocks only, the
// state opened for the mode (a refused call writes nothing), the cipher
// made from the state, CBC's register of z blocks kept in the state's reg.
#pragma once

#include <cstddef>

#include "modes/cbc.hpp"
#include "standard/contexts.hpp"

namespace velmoran::internal {

// open(c, mode, in, out, len, state) reads c's state for the call; false
// refuses it. make(state) gives the state's cipher, z(state) its CBC
// register's length in blocks.
template <class State, bool Cbc, bool Decrypt, class Context, class Mode,
          class Open, class Make, class Blocks>
int whole_blocks(Context *c, Mode mode, const void *in, void *out,
                 std::size_t len, Open open, Make make, Blocks z) {
    Local<State> st;
    if (len % 8 != 0 || !open(c, mode, in, out, len, st.s))
        return -1;
    const auto cipher = make(st.s);
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    if (!Cbc && Decrypt)
        cipher.decrypt(src, dst, len / 8);
    else if (!Cbc)
        cipher.encrypt(src, dst, len / 8);
    else if (Decrypt)
        cbc_decrypt(cipher, st.s.reg, z(st.s), src, dst, len / 8);
    else
        cbc_encrypt(cipher, st.s.reg, z(st.s), src, dst, len / 8);
    store_state(c, st.s);
    return 0;
}

} // namespace velmoran::internal
