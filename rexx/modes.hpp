// The modes run from a state: the library's context set up afresh from
// it, brought to where the stream stands, run on the new bytes, and the
// state moved on to describe the context after them.
#pragma once

#include "state.hpp"

#include <cstddef>

namespace kapril {

// Encrypts or decrypts (as st.kind says) len bytes of the stream into out;
// ECB and CBC take whole blocks only. out does not overlap in. False,
// with st unspecified, when the library refuses a call.
bool run_stream(State &st, const unsigned char *in, unsigned char *out,
                std::size_t len);

// MACs (the IMIT, CMAC and Magma's MAC): absorbs len more bytes of the
// message; the MAC of the message so far into mac (st.maclen bytes).
bool absorb_mac(State &st, const unsigned char *in, std::size_t len);
bool mac_result(const State &st, unsigned char *mac);

} // namespace kapril
