// The kernel registry: every kernel of the library described once, by kind.
//
// A kernel is a set of functions that do one job (encrypt many blocks, hash
// a run of blocks, hash several messages side by side) with one technique.
// Each kind has one list, in order of preference, and one way to choose:
// a call takes the first kernel of its list that this CPU runs, that takes
// the call's S-box set, whose cache needs this CPU meets, and, on a path
// that must be constant-time, that is constant-time. Each list ends in a
// kernel that runs everywhere. A mode asks once, at the start of a call,
// and hands the kernel to every piece of the call.
//
// Tests, fuzz targets, the benchmark and the constant-time probe loop over
// these lists; none keeps a list of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/build_config.hpp"
#include "core/key.hpp"
#include "kernels/cpu.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {

// Blocks of 8 bytes in the library's byte order, n of them from in to out
// (in may equal out), all under one key.
using BlocksFn = void (*)(const Sbox &s, const unsigned char *in,
                          unsigned char *out, std::size_t n, const Key &key);

// The hash step over n message blocks of 32 bytes (words in the library's
// byte order), in turn: h, the chaining value as words, is replaced by the
// step of (h, block) for each block.
using HashFn = void (*)(const Sbox &s, uint32_t h[8],
                        const unsigned char *blocks, std::size_t n);

// The hash steps of `count` messages side by side (count at most
// kMultiMessages, multi_hash.hpp): h[i] is replaced by the steps of the n
// blocks at blocks[i], as HashFn does for one.
using MultiHashFn = void (*)(const Sbox &s, uint32_t (*h)[8],
                             const unsigned char *const *blocks,
                             std::size_t count, std::size_t n);

// Magma's helpers (magma_kernels.hpp): MGM's sum of GF(2^64) products, and
// the byte reversal of blocks, XORed with a mask or not.
using Gf64DotFn = uint64_t (*)(const unsigned char *h, const unsigned char *x,
                               std::size_t n);
using ReverseFn = void (*)(const unsigned char *in, const unsigned char *mask,
                           unsigned char *out, std::size_t n);

struct BulkFunctions {
    BlocksFn encrypt, decrypt;
};

// One registry entry.
template <typename Functions> struct Kernel {
    const char *name; // the file that holds it, and the variant
    Functions fn;
    unsigned needs = 0;            // CpuFeature bits it runs on
    std::size_t cache_bytes = 0;   // first-level data cache it is worth on
    std::size_t minimum = 1;       // fewest blocks or messages it is for
    bool constant_time = true;     // no address, no branch on secrets
    bool builtin_set_only = false; // takes only the built-in S-box set

    bool runs_here() const { return (cpu_features() & needs) == needs; }
    bool takes(const Sbox &s) const {
        return !builtin_set_only || &s == &builtin_sbox();
    }
};

// Many independent blocks under one key: CBC and CFB decryption, OFB, the
// counter mode, ECB, key meshing. The constant-time ones take any n
// themselves, without handing blocks to another kernel.
using BulkKernel = Kernel<BulkFunctions>;
// The hash step over a run of blocks.
using HashKernel = Kernel<HashFn>;
// Several messages' hash steps at once; minimum is the fewest messages for
// which one call beats stepping them in turn.
using MultiHashKernel = Kernel<MultiHashFn>;
// MGM's GF(2^64) products, and Magma's byte reversal; neither takes a set.
using Gf64Kernel = Kernel<Gf64DotFn>;
using ReverseKernel = Kernel<ReverseFn>;

// The lists, in order of preference.
std::span<const BulkKernel> bulk_kernels();
std::span<const HashKernel> hash_kernels();
// For data the caller declares public: none of these is constant-time.
std::span<const HashKernel> public_hash_kernels();
std::span<const MultiHashKernel> multi_hash_kernels();
std::span<const Gf64Kernel> gf64_kernels();
std::span<const ReverseKernel> reverse_kernels();

// The choices for a call under set s.
const BulkKernel &bulk_kernel(const Sbox &s);
const HashKernel &hash_kernel(const Sbox &s);
const HashKernel &public_hash_kernel(const Sbox &s);
const MultiHashKernel &multi_hash_kernel(const Sbox &s);
const Gf64Kernel &gf64_kernel();
const ReverseKernel &reverse_kernel();

// One-off calls through the choice: for callers that make a single kernel
// call, never inside a loop over pieces of one call.
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);

// The fewest messages for which hash_blocks_multi beats hash_blocks on
// each in turn; SIZE_MAX where it steps them in turn anyway.
std::size_t multi_hash_minimum(const Sbox &s = builtin_sbox());

} // namespace velmoran::internal
