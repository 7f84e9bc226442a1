// Table kernels for the hash step on x86-64 with AVX2, for data the caller
// declares public (the loop and rounds: table_step_asm.hpp); the keys are
// the AVX2 hash kernel's, two vpshufb terms a column. Not constant-time.
// kernel_table_hash.cpp is their C++ twin for other CPUs.
//
// Only intrinsics, inline assembly and functions of internal linkage are
// used, so no inline function shared with other files is built with -mavx2.
#include "kernel.hpp"
#include "table_step_asm.hpp"

namespace velmoran::table_avx2 {

namespace {

struct Avx2Keys {
    static void store(V h_even, V h_odd, const unsigned char *block,
                      uint32_t (&kw)[8][4]) {
        V k[8];
        step_key_columns(h_even, h_odd, loadu(block), loadu(block + 16), k);
        for (int c = 0; c < 8; ++c)
            _mm_store_si128(reinterpret_cast<V *>(kw[c]), k[c]);
    }
};

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    hash_steps<Tables::rotated, Avx2Keys>(s, h, blocks, n);
}

void hash_blocks_wide(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                      std::size_t n) {
    hash_steps<Tables::wide, Avx2Keys>(s, h, blocks, n);
}

} // namespace velmoran::table_avx2
