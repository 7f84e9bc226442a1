// Multi-buffer hashing: the hash steps of up to kMultiMessages independent
// messages at once, one message per vector lane (or byte lane), for callers
// with many messages to hash, such as a checksum tool with many files.
//
// A message's chaining value h[i] is words in the library's order, its
// blocks 32 bytes each. The kernels (registry.hpp) are constant-time: no
// address and no branch depends on the chaining values or the messages;
// the message count and the block count are public.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/registry.hpp"
#include "sbox/set.hpp"
#include "velmoran.h"

namespace velmoran::internal {

constexpr std::size_t kMultiMessages = 16;

// GOST_hashupdate(data[i], len, ctx[i]) for each i < count (at most
// kMultiMessages), with the messages' whole blocks stepped side by side by
// `kernel`. Each context may hold a different number of pending bytes; it
// stays a context GOST_hashupdate and GOST_hashfinal go on with. Under
// another set than the built-in one it is hash_update(set, ...) instead, and
// hash_update and hash_final (hash_context.hpp) go on with it.
void hash_update_multi(GOST_hashcontext *const *ctx,
                       const unsigned char *const *data, std::size_t count,
                       std::size_t len, MultiHashFn kernel = hash_blocks_multi,
                       const Sbox &set = builtin_sbox());

} // namespace velmoran::internal
