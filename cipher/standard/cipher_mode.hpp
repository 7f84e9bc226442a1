// The checks every mode call of the cipher context makes.
#pragma once

#include "standard/contexts.hpp"

namespace velmoran::internal {

// Reads c's state for a call of `mode` over len bytes from in to out: false
// for a context that is not live or is fixed to another mode, or a NULL in
// or out with len > 0. The first mode call fixes the mode.
inline bool open_mode(const velmoran_cipher *c, CipherMode mode, const void *in,
                      const void *out, std::size_t len, CipherState &s) {
    if (!load_state(c, s) || (s.mode != CipherMode::unset && s.mode != mode) ||
        s.pos > 7 || (len > 0 && (in == nullptr || out == nullptr)))
        return false;
    s.mode = mode;
    return true;
}

} // namespace velmoran::internal
