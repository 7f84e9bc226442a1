// The hash94 state's operations, for the hash94 functions and for HMAC,
// which runs two such states inside its own context. A state passed in is
// live and its pending count below 32.
#pragma once

#include <cstddef>

#include "standard/contexts.hpp"

namespace velmoran::internal {

void hash94_start(Hash94State &h, const velmoran_sbox *s, bool public_data);
void hash94_update(Hash94State &h, const unsigned char *data, std::size_t len);
// Writes the 32-byte digest; h is spent.
void hash94_finish(Hash94State &h, unsigned char *digest);

} // namespace velmoran::internal
