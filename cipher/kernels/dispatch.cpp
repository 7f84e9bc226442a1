// Picks the bulk kernel for each call.
//
// The CPU check is __builtin_cpu_supports on every call: it reads the
// feature word that libgcc's constructor fills in before ours run, so the
// library keeps no dispatch state of its own (no function pointer to set,
// no flag to race on), and a CPU without AVX2 (or AVX-512) never reaches
// such an instruction. The checks are loads and tests, small beside a bulk
// call. The first-level cache size, for the public-data hash's choice of
// tables, comes likewise from what the C library found at start-up.
#include <unistd.h>

#include "kernels/kernels.hpp"
#include "core/packed_rounds.hpp"

namespace velmoran::internal {

#if VELMORAN_SIMD
bool avx2::supported() { return __builtin_cpu_supports("avx2"); }

bool avx512::supported() {
    return __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512vbmi");
}

namespace {
// A pass of the AVX2 kernel costs about the same for 1 to 32 blocks, so
// below a few blocks the portable kernel's interleaved rounds are faster.
constexpr std::size_t kAvx2MinBlocks = 7;
// The AVX-512 kernel's shortest pass, one group of 16 blocks, costs about
// what the portable kernel takes for 4 or 5.
constexpr std::size_t kAvx512MinBlocks = 5;

bool use_avx2(std::size_t n) {
    return n >= kAvx2MinBlocks && avx2::supported();
}

bool use_avx512(std::size_t n) {
    return n >= kAvx512MinBlocks && avx512::supported();
}
} // namespace
#endif

void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
#if VELMORAN_SIMD
    if (use_avx512(n))
        return avx512::encrypt_blocks(s, in, out, n, key);
    if (use_avx2(n))
        return avx2::encrypt_blocks(s, in, out, n, key);
#endif
    portable::encrypt_blocks(s, in, out, n, key);
}

void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
#if VELMORAN_SIMD
    if (use_avx512(n))
        return avx512::decrypt_blocks(s, in, out, n, key);
    if (use_avx2(n))
        return avx2::decrypt_blocks(s, in, out, n, key);
#endif
    portable::decrypt_blocks(s, in, out, n, key);
}

void crypt_blocks_table_free(const Sbox &s, const unsigned char *in,
                             unsigned char *out, std::size_t n, const Key &key,
                             bool decrypt) {
#if VELMORAN_SIMD
    if (avx512::supported())
        return decrypt ? avx512::decrypt_blocks(s, in, out, n, key)
                       : avx512::encrypt_blocks(s, in, out, n, key);
    if (avx2::supported())
        return decrypt ? avx2::decrypt_blocks(s, in, out, n, key)
                       : avx2::encrypt_blocks(s, in, out, n, key);
#endif
    for (std::size_t i = 0; i < n; ++i)
        crypt_block(s, in + 8 * i, out + 8 * i, key, decrypt);
}

#if VELMORAN_SIMD
bool table_avx2::wide_supported() {
    return avx2::supported() && __builtin_cpu_supports("bmi");
}

// The wide tables take 33 KiB: with a 48 KiB first-level data cache they
// stay in it beside the step's other data; with 32 KiB they would not. A C
// library that cannot tell keeps the byte tables.
bool table_avx2::wide_tables_fit() {
#ifdef _SC_LEVEL1_DCACHE_SIZE
    return sysconf(_SC_LEVEL1_DCACHE_SIZE) >= 48 * 1024;
#else
    return false;
#endif
}
#endif

namespace {
bool always() { return true; }
#if VELMORAN_SIMD
bool avx512_and_wide() {
    return avx512::supported() && table_avx2::wide_supported();
}
#endif

constexpr HashKernel kHashKernels[] = {
#if VELMORAN_SIMD
    {"avx512", avx512::hash_blocks, avx512::supported, false},
    {"avx2", avx2::hash_blocks, avx2::supported, false},
#endif
    {"portable", portable::hash_blocks, always, false},
};

constexpr HashKernel kPublicHashKernels[] = {
#if VELMORAN_SIMD
    {"wide_table_avx512", table_avx512::hash_blocks_wide, avx512_and_wide,
     true},
    {"table_avx512", table_avx512::hash_blocks, avx512::supported, false},
    {"wide_table_avx2", table_avx2::hash_blocks_wide,
     table_avx2::wide_supported, true},
    {"table_avx2", table_avx2::hash_blocks, avx2::supported, false},
#endif
    {"table", table::hash_blocks, always, false},
};

// The first kernel of the list that runs here; the last runs everywhere.
const HashKernel &pick(std::span<const HashKernel> list) {
    const HashKernel *k = list.data();
#if VELMORAN_SIMD
    while (!k->runs_here() ||
           (k->wide_tables && !table_avx2::wide_tables_fit()))
        ++k;
#endif
    return *k;
}
} // namespace

std::span<const HashKernel> hash_kernels() { return kHashKernels; }

std::span<const HashKernel> public_hash_kernels() { return kPublicHashKernels; }

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    pick(kHashKernels).hash(s, h, blocks, n);
}

void hash_blocks_public(const Sbox &s, uint32_t h[8],
                        const unsigned char *blocks, std::size_t n) {
    pick(kPublicHashKernels).hash(s, h, blocks, n);
}

const char *hash_kernel_name() { return pick(kHashKernels).name; }

const char *public_hash_kernel_name() { return pick(kPublicHashKernels).name; }

const char *bulk_kernel_name() {
#if VELMORAN_SIMD
    if (avx512::supported())
        return "avx512";
    if (avx2::supported())
        return "avx2";
#endif
    return "portable";
}

} // namespace velmoran::internal
