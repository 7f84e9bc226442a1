// Each kernel's functions, by instruction set and technique. registry.cpp
// describes them and chooses among them; outside the kernels themselves
// only the tests, the fuzz targets, the benchmark and the constant-time
// probe call them directly. Cipher blocks are 8 bytes each, read and
// written in the library's byte order; in may equal out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/build_config.hpp"
#include "core/key.hpp"
#include "sbox/set.hpp"

// The public-data hash kernels in inline assembly need the optimiser's
// register allocation: unoptimised builds leave them out.
#if defined(__OPTIMIZE__) && VELMORAN_SIMD
#define VELMORAN_STEP_ASM 1
#else
#define VELMORAN_STEP_ASM 0
#endif

namespace velmoran::internal {

namespace portable {
// Bit-sliced: 64 blocks a pass, the substitutions as logic on bit slices;
// a last group of fewer blocks runs padded, or, for a few blocks, on the
// serial kernel. The *_builtin pair runs circuits built at compile time
// from the built-in set's rows and takes only that set; the other pair
// takes any set by its circuit indices.
void encrypt_sliced_builtin(const Sbox &s, const unsigned char *in,
                            unsigned char *out, std::size_t n, const Key &key);
void decrypt_sliced_builtin(const Sbox &s, const unsigned char *in,
                            unsigned char *out, std::size_t n, const Key &key);
void encrypt_sliced(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_sliced(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);

// Serial: one block after another through the table-free packed rounds
// (core/packed_rounds.hpp).
void encrypt_serial(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_serial(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);

// Table lanes: several blocks' rounds interleaved through the expanded byte
// tables, indexed by key and data. Not constant-time; no mode uses it.
void encrypt_table_lanes(const Sbox &s, const unsigned char *in,
                         unsigned char *out, std::size_t n, const Key &key);
void decrypt_table_lanes(const Sbox &s, const unsigned char *in,
                         unsigned char *out, std::size_t n, const Key &key);

// The hash step's four encryptions under the set s on the packed rounds,
// interleaved: lane j of (a, b) under keys[j]; on return lane j's output
// block is (b[j], a[j]), as for encrypt_words.
void encrypt_four(const Sbox &s, uint32_t (&a)[4], uint32_t (&b)[4],
                  const Key (&keys)[4]);
// The scalar hash step, block by block, on encrypt_four.
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
// The messages one after another through hash_blocks.
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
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
// Needs AVX2. encrypt_blocks and decrypt_blocks: 32 blocks per pass,
// byte-sliced, the stored S-box rows as vpshufb tables, a short last pass
// on a padded copy. hash_blocks: the step's four encryptions one per
// vector lane, the chaining value in registers. hash_blocks_multi: 16
// messages byte-sliced.
namespace avx2 {
void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);
} // namespace avx2

// Needs AVX-512 F, BW, VL and VBMI. encrypt_blocks and decrypt_blocks: 128
// blocks per pass, one word of 16 blocks per register, the S-box rows as
// vpermb tables; a short last pass runs only the groups of 16 it needs,
// its loads and stores masked. hash_blocks: the AVX2 step's layout with
// vpermb rounds. hash_blocks_multi: 16 messages, words in lanes.
namespace avx512 {
void encrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void decrypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key);
void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n);
void hash_blocks_multi(const Sbox &s, uint32_t (*h)[8],
                       const unsigned char *const *blocks, std::size_t count,
                       std::size_t n);
} // namespace avx512

// The public-data hash step on x86-64: the table kernel's rounds as inline
// assembly, keys and psi on vector registers beside them. Not
// constant-time. hash_blocks looks up the rotated byte tables, and
// hash_blocks_wide the wide tables (BMI1 too). table_avx2 needs AVX2;
// table_avx512 makes the keys with AVX-512. Only where VELMORAN_STEP_ASM.
namespace table_avx2 {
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
