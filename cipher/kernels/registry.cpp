// The registry's lists and the choice among them.
#include "kernels/registry.hpp"

#include <cstdint>

#include "kernels/kernels.hpp"
#include "kernels/magma_kernels.hpp"

namespace velmoran::internal {

namespace {

// Two masks for the wide-table entries below, which ask for BMI1 on top of the vector set. The
// narrow entries ask for the vector set alone, so a CPU without BMI1 can still get those.
constexpr unsigned kAvx2Bmi1 = kCpuAvx2 | kCpuBmi1;
constexpr unsigned kAvx512Bmi1 = kCpuAvx512 | kCpuBmi1;
// The wide tables take 33 KiB: a first-level data cache of 48 KiB holds
// them beside the step's other data, one of 32 KiB does not.
constexpr std::size_t kWideTablesCache = 48 * 1024;

// Order is preference in each of these lists, since pick takes the first entry that serves. The
// built-in circuits ignore the set they are handed, so builtin_set_only is what keeps another set
// from being enciphered under the wrong rows. They must also stand before the general bit-sliced
// entry, which would otherwise be taken first. table_lanes is not constant-time, so bulk_kernel
// passes over it and it is reached only through bulk_kernels().
constexpr BulkKernel kBulkKernels[] = {
#if VELMORAN_SIMD
    {.name = "avx512/word_lanes",
     .fn = {avx512::encrypt_blocks, avx512::decrypt_blocks},
     .needs = kCpuAvx512},
    {.name = "avx2/byte_sliced",
     .fn = {avx2::encrypt_blocks, avx2::decrypt_blocks},
     .needs = kCpuAvx2},
#endif
    {.name = "portable/bit_sliced (built-in set circuits)",
     .fn = {portable::encrypt_sliced_builtin, portable::decrypt_sliced_builtin},
     .builtin_set_only = true},
    {.name = "portable/bit_sliced",
     .fn = {portable::encrypt_sliced, portable::decrypt_sliced}},
    {.name = "portable/serial",
     .fn = {portable::encrypt_serial, portable::decrypt_serial}},
    {.name = "portable/table_lanes",
     .fn = {portable::encrypt_table_lanes, portable::decrypt_table_lanes},
     .constant_time = false},
};

// The portable entry needs no CPU flag, so it has to stay last: a vector kernel placed after it
// would not be picked.
constexpr HashKernel kHashKernels[] = {
#if VELMORAN_SIMD
    {.name = "avx512/hash_step",
     .fn = avx512::hash_blocks,
     .needs = kCpuAvx512},
    {.name = "avx2/hash_step", .fn = avx2::hash_blocks, .needs = kCpuAvx2},
#endif
    {.name = "portable/hash_step", .fn = portable::hash_blocks},
};

// Each wide entry precedes the narrow one of its vector set. With AVX-512, BMI1 and a 32 KiB data
// cache, 32768 < 49152 rules out the first entry and the choice falls to the second; with 48 KiB
// the first is taken.
constexpr HashKernel kPublicHashKernels[] = {
#if VELMORAN_STEP_ASM
    {.name = "avx512/table_hash_step (wide tables)",
     .fn = table_avx512::hash_blocks_wide,
     .needs = kAvx512Bmi1,
     .cache_bytes = kWideTablesCache,
     .constant_time = false},
    {.name = "avx512/table_hash_step",
     .fn = table_avx512::hash_blocks,
     .needs = kCpuAvx512,
     .constant_time = false},
    {.name = "avx2/table_hash_step (wide tables)",
     .fn = table_avx2::hash_blocks_wide,
     .needs = kAvx2Bmi1,
     .cache_bytes = kWideTablesCache,
     .constant_time = false},
    {.name = "avx2/table_hash_step",
     .fn = table_avx2::hash_blocks,
     .needs = kCpuAvx2,
     .constant_time = false},
#endif
    {.name = "portable/table_hash_step",
     .fn = table::hash_blocks,
     .constant_time = false},
};

// minimum: a pass costs the same for one message as for all 16.
constexpr MultiHashKernel kMultiHashKernels[] = {
#if VELMORAN_SIMD
    {.name = "avx512/multi_hash",
     .fn = avx512::hash_blocks_multi,
     .needs = kCpuAvx512,
     .minimum = 2},
    {.name = "avx2/multi_hash",
     .fn = avx2::hash_blocks_multi,
     .needs = kCpuAvx2,
     .minimum = 4},
#endif
    {.name = "portable/multi_hash",
     .fn = portable::hash_blocks_multi,
     .minimum = SIZE_MAX},
};

// The 512-bit kernel asks for PCLMUL too, because gf64_reduce, which it shares, folds with the
// 128-bit carry-less multiply.
constexpr Gf64Kernel kGf64Kernels[] = {
#if VELMORAN_SIMD
    {.name = "vpclmul/gf64_multiply",
     .fn = vpclmul::gf64_dot,
     .needs = kCpuAvx512 | kCpuVpclmul | kCpuPclmul},
    {.name = "pclmul/gf64_multiply",
     .fn = pclmul::gf64_dot,
     .needs = kCpuPclmul | kCpuSsse3},
#endif
    {.name = "portable/gf64_multiply", .fn = portable::gf64_dot},
};

// The portable entry's SSE2 path is chosen at compile time, so it needs no flag here.
constexpr ReverseKernel kReverseKernels[] = {
#if VELMORAN_SIMD
    {.name = "avx2/byte_reverse",
     .fn = avx2::reverse_blocks_xor,
     .needs = kCpuAvx2},
#endif
    {.name = "portable/byte_reverse", .fn = portable::reverse_blocks_xor},
};

// Whether k may serve a call under s here.
template <typename K>
bool serves(const K &k, const Sbox &s, bool constant_time) {
    // The constant-time test works one way: a call that does not ask for it may still get a
    // constant-time kernel. A cache_bytes of 0 means no demand on the cache, and its size is then
    // not asked for.
    return (k.constant_time || !constant_time) && k.takes(s) && k.runs_here() &&
           (k.cache_bytes == 0 || l1d_cache_bytes() >= k.cache_bytes);
}

// Some kernel of the list serves every call on every CPU.
template <typename K, std::size_t N>
constexpr bool ends_everywhere(const K (&list)[N], bool constant_time) {
    for (const K &k : list)
        if ((k.constant_time || !constant_time) && k.needs == 0 &&
            k.cache_bytes == 0 && !k.builtin_set_only)
            return true;
    return false;
}
// These asserts are what lets pick loop without a bound. Each flag must match the one its accessor
// passes: the public list holds no constant-time entry, so true would fail there.
static_assert(ends_everywhere(kBulkKernels, true));
static_assert(ends_everywhere(kHashKernels, true));
static_assert(ends_everywhere(kPublicHashKernels, false));
static_assert(ends_everywhere(kMultiHashKernels, true));
static_assert(ends_everywhere(kGf64Kernels, true));
static_assert(ends_everywhere(kReverseKernels, true));

// The choice is worked out anew on each call, and the reference stays valid because the lists are
// static.
template <typename K, std::size_t N>
const K &pick(const K (&list)[N], const Sbox &s, bool constant_time) {
    const K *k = list;
    while (!serves(*k, s, constant_time))
        ++k;
    return *k;
}

} // namespace

// The spans show whole lists, including entries this CPU cannot run or that are not constant-time,
// so whoever walks one must check before calling fn.
std::span<const BulkKernel> bulk_kernels() { return kBulkKernels; }
std::span<const HashKernel> hash_kernels() { return kHashKernels; }
std::span<const HashKernel> public_hash_kernels() { return kPublicHashKernels; }
std::span<const MultiHashKernel> multi_hash_kernels() {
    return kMultiHashKernels;
}

std::span<const Gf64Kernel> gf64_kernels() { return kGf64Kernels; }
std::span<const ReverseKernel> reverse_kernels() { return kReverseKernels; }

// Neither kind takes a set: any set is one it takes.
const Gf64Kernel &gf64_kernel() {
    return pick(kGf64Kernels, builtin_sbox(), true);
}

const ReverseKernel &reverse_kernel() {
    return pick(kReverseKernels, builtin_sbox(), true);
}

const BulkKernel &bulk_kernel(const Sbox &s) {
    return pick(kBulkKernels, s, true);
}

const HashKernel &hash_kernel(const Sbox &s) {
    return pick(kHashKernels, s, true);
}

// For public data only: the kernels listed here may index tables by the chaining value and the
// message.
const HashKernel &public_hash_kernel(const Sbox &s) {
    return pick(kPublicHashKernels, s, false);
}

const MultiHashKernel &multi_hash_kernel(const Sbox &s) {
    return pick(kMultiHashKernels, s, true);
}

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    hash_kernel(s).fn(s, h, blocks, n);
}

void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n) {
    // h[i] and blocks[i] belong to one message, and all messages have the same n blocks. The
    // portable kernel stops at kMultiMessages, leaving the h of later ones unchanged.
    multi_hash_kernel(s).fn(s, h, blocks, count, n);
}

// With the portable kernel this is SIZE_MAX, a minimum no real message count reaches.
std::size_t multi_hash_minimum(const Sbox &s) {
    return multi_hash_kernel(s).minimum;
}

} // namespace velmoran::internal
