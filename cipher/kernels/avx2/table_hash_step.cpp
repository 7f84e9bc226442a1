// Table kernels for the hash step on x86-64 with AVX2, for data the caller
// declares public (the loop and rounds: table_step_asm.hpp); the keys and
// psi are the AVX2 hash kernel's. Not constant-time.
// portable/table_hash_step.cpp is their C++ twin for other CPUs.
//
// Only intrinsics, inline assembly and functions of internal linkage are
// used, so no inline function shared with other files is built with -mavx2.
#include "kernels/kernels.hpp"
#include "kernels/avx2/table_step_asm.hpp"

// Unoptimised builds leave these kernels out (kernels.hpp).
#if VELMORAN_STEP_ASM

namespace velmoran::internal::table_avx2 {

namespace {

// The AVX2 hash kernel's keys and psi (hash_step_parts.hpp).
struct Avx2Side {
    struct Share {
        Xmm lo, hi;
    };

    static void keys(Xmm h_even, Xmm h_odd, const unsigned char *block,
                     uint32_t (&kw)[8][4]) {
        Xmm k[8];
        step_key_columns(h_even, h_odd, loadu(block), loadu(block + 16), k);
        for (int c = 0; c < 8; ++c)
            _mm_store_si128(reinterpret_cast<Xmm *>(kw[c]), k[c]);
    }

    static Share share(Xmm h_even, Xmm h_odd, const unsigned char *block) {
        Share s;
        chain_share(h_even, h_odd, loadu(block), loadu(block + 16), s.lo, s.hi);
        return s;
    }

    static void next(Xmm a, Xmm b, const Share &s, Xmm &h_even, Xmm &h_odd) {
        next_chain(a, b, s.lo, s.hi, h_even, h_odd);
    }
};

} // namespace

void hash_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                 std::size_t n) {
    run_steps<Tables::rotated, Avx2Side>(s, h, blocks, n);
}

void hash_blocks_wide(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                      std::size_t n) {
    run_steps<Tables::wide, Avx2Side>(s, h, blocks, n);
}

} // namespace velmoran::internal::table_avx2

#endif
