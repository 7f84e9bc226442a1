// Multi-buffer hashing: the hash steps of up to kMultiMessages independent
// messages at once, one message per vector lane (or byte lane), for callers
// with many messages to hash, such as a checksum tool with many files.
//
// A message's chaining value h[i] is words in the library's order, its
// blocks 32 bytes each. The kernels are constant-time: no address and no
// branch depends on the chaining values or the messages; the message count
// and the block count are public.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/build_config.hpp"
#include "sbox/set.hpp"
#include "velmoran.h"

namespace velmoran::internal {

constexpr std::size_t kMultiMessages = 16;

// For each i < count (count at most kMultiMessages): h[i] is replaced by the
// steps of the n blocks at blocks[i] in turn, under the S-box set s, as
// hash_blocks does for one message. The kernel the CPU supports best.
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);

// "avx512", "avx2" or "portable": the kernel hash_blocks_multi uses here.
const char *multi_hash_kernel_name();

// The fewest messages for which a hash_blocks_multi call here beats
// hash_blocks on each in turn (a pass costs the same for one message as
// for all of them); SIZE_MAX where the fallback steps them in turn anyway.
std::size_t multi_hash_minimum();

using MultiHashKernel = void (*)(const Sbox &, uint32_t (*)[8],
                                 const unsigned char *const *, std::size_t,
                                 std::size_t);

// GOST_hashupdate(data[i], len, ctx[i]) for each i < count (at most
// kMultiMessages), with the messages' whole blocks stepped side by side by
// `kernel`. Each context may hold a different number of pending bytes; it
// stays a context GOST_hashupdate and GOST_hashfinal go on with. Under
// another set than the built-in one it is hash_update(set, ...) instead, and
// hash_update and hash_final (hash_context.hpp) go on with it.
void hash_update_multi(GOST_hashcontext *const *ctx,
                       const unsigned char *const *data, std::size_t count,
                       std::size_t len,
                       MultiHashKernel kernel = hash_blocks_multi,
                       const Sbox &set = builtin_sbox());

namespace portable {
// The messages one after another through the single-message step.
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);
} // namespace portable

#if VELMORAN_SIMD
// Byte-sliced: a 32-byte register holds one byte of two of the step's
// encryptions for 16 messages. Needs AVX2.
namespace avx2 {
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);
} // namespace avx2

// Words in lanes: a 64-byte register holds one word of 16 messages. Needs
// AVX-512 F, BW and VBMI.
namespace avx512 {
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);
} // namespace avx512
#endif

} // namespace velmoran::internal
