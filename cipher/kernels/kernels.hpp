// Bulk kernels: many independent blocks under one key, for the modes whose
// block inputs are known ahead (CBC and CFB decryption, OFB), and the hash
// step over a run of message blocks. Cipher blocks are 8 bytes each, read
// and written in the library's byte order; in may equal out.
#pragma once

#include <cstddef>
#include <span>

#include "core/build_config.hpp"
#include "core/table_rounds.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {

// The kernel the dispatcher picks for n blocks on this CPU, under S-box
// set s.
void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);

// As encrypt_blocks and decrypt_blocks for a few blocks, always without
// tables: the AVX-512 or AVX2 kernel where the CPU has one, else the
// table-free single-block rounds.
void crypt_blocks_table_free(const Sbox &s, const unsigned char *in,
                             unsigned char *out, std::size_t n, const Key &key,
                             bool decrypt);

// The hash step under the S-box set s over n message blocks of 32 bytes
// (words in the library's byte order), in turn: h, the chaining value as
// words, is replaced by the step of (h, block) for each block.
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);

// The hash step as hash_blocks, under the S-box set s, for data the caller
// declares public: the kernel the dispatcher picks for it may look up
// tables indexed by the data and the keys. Never for secrets.
void hash_blocks_public(const Sbox &s, uint32_t h[8],
                        const unsigned char *blocks, std::size_t n);

// A hash step kernel as the dispatchers pick it: its name, its function,
// whether this CPU runs it, and whether it reads the wide tables.
struct HashKernel {
    const char *name;
    void (*hash)(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
    bool (*runs_here)();
    bool wide_tables;
};

// The constant-time hash step kernels of this build, in hash_blocks' order
// of preference: it takes the first that runs here (the last runs
// everywhere). The tests and the benchmark run every one that runs here.
std::span<const HashKernel> hash_kernels();
// The public-data ones, likewise for hash_blocks_public, which passes over
// the ones on wide tables where the first-level data cache would not hold
// them.
std::span<const HashKernel> public_hash_kernels();

// Names of the kernels that hash_blocks and hash_blocks_public use on this
// CPU.
const char *hash_kernel_name();
const char *public_hash_kernel_name();

// Name of the kernel that bulk calls use on this CPU: "avx512", "avx2" or
// "portable".
const char *bulk_kernel_name();

// Groups of 64 blocks bit-sliced, the rest through the byte tables with
// several blocks' rounds interleaved.
namespace portable {
// Number of blocks crypt_sliced takes.
constexpr int kSlicedBlocks = 64;
// Encrypts (or decrypts) the 64 blocks at in into out (in may equal out),
// bit-sliced.
void crypt_sliced(const Sbox &s, const unsigned char *in, unsigned char *out,
                  const Key &key, bool decrypt);
void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
// The hash step's four encryptions under the set s: lane j of (a, b) under
// keys[j]; on return lane j's output block is (b[j], a[j]), as for
// encrypt_words.
void encrypt_four(const Sbox &s, uint32_t (&a)[4], uint32_t (&b)[4],
                  const Key (&keys)[4]);
// The scalar hash step, block by block.
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
} // namespace portable

// The public-data hash step in C++: the four encryptions as interleaved
// scalar rounds through s.rotated, psi and the keys scalar too. Not
// constant-time.
namespace table {
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
} // namespace table

#if VELMORAN_SIMD
// 32 blocks per pass, byte-sliced, with the stored S-box rows as vpshufb
// tables; hash_blocks runs the step's four encryptions one per vector lane,
// with the rows of the set it is given, and keeps the chaining value in
// registers. Needs AVX2: call only when avx2::supported() is true.
namespace avx2 {
bool supported();
void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
} // namespace avx2

// 128 blocks per pass, one word of 16 blocks per register, the S-box rows of
// s as vpermb tables; a short last pass runs only the groups of 16 it needs.
// hash_blocks is the AVX2 step's layout with vpermb rounds. Needs AVX-512 F,
// BW, VL and VBMI: call only when avx512::supported() is true.
namespace avx512 {
bool supported();
void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
} // namespace avx512

// The public-data hash step on x86-64: the table kernel's rounds as inline
// assembly, keys and psi on vector registers beside them. Not
// constant-time. hash_blocks looks up the rotated byte tables, and
// hash_blocks_wide the wide tables, the faster where the first-level data
// cache holds them (wide_tables_fit()) and the CPU has BMI1
// (wide_supported()). table_avx2 needs AVX2; table_avx512 makes the keys
// with AVX-512 F, BW and VBMI: call it only when avx512::supported().
namespace table_avx2 {
bool wide_supported(); // AVX2 and BMI1
bool wide_tables_fit();
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
void hash_blocks_wide(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                      std::size_t n);
} // namespace table_avx2
namespace table_avx512 {
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
void hash_blocks_wide(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                      std::size_t n);
} // namespace table_avx512
#endif

} // namespace velmoran::internal
