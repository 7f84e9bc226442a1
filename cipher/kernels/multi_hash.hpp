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

namespace velmoran::internal {

constexpr std::size_t kMultiMessages = 16;

} // namespace velmoran::internal
