// The HMAC state's operations, for the hmac94 functions and PBKDF2. The
// inner hash's update is hash94_update on m.inner.
#pragma once

#include <cstddef>

#include "standard/contexts.hpp"

namespace velmoran::internal {

void hmac94_start(Hmac94State &m, const velmoran_sbox *s,
                  const unsigned char *key, std::size_t keylen);
// Writes the 32-byte MAC; m is spent.
void hmac94_finish(Hmac94State &m, unsigned char *mac);

} // namespace velmoran::internal
