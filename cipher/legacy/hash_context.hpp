// The legacy hash context under any S-box set, for the library's own
// callers that keep such contexts for another set (gost94sum's batches of
// files). GOST_hashupdate and GOST_hashfinal are these under the built-in
// set; a context must stay under one set from its first update to final.
#pragma once

#include <cstdint>

#include "sbox/set.hpp"
#include "velmoran.h"

namespace velmoran::internal {

void hash_update(const Sbox &set, const void *data, int32_t len,
                 GOST_hashcontext *context);
void hash_final(const Sbox &set, void *digest, GOST_hashcontext *context);

} // namespace velmoran::internal
