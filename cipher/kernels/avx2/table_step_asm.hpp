// The public-data hash step's loop for the x86-64 table kernels
// (avx2/table_hash_step.cpp, avx512/table_hash_step.cpp): the step's
// four encryptions as interleaved scalar rounds in inline assembly, so that
// the eight words of the four lanes, the table base and the key columns'
// address stay in general registers for all 128 lane-rounds (compiled C++
// spills them), each round lookups in the set's word tables indexed by the
// key plus the data: not constant-time. The vector side, keys and psi,
// comes from the including file, built with its own instruction set, and
// overlaps with the rounds: psi^61(psi(M) ^ H) does not wait for them, and
// the next step's first rounds need only the first key words, which the
// CPU computes first.
//
// Two table shapes: the rotated byte tables (4 KiB, four lookups a round)
// and the wide tables (33 KiB, three lookups and a shorter chain).
//
// Everything here has internal linkage, so each including file gets its
// own copy, built with its own flags.
#pragma once

#include "kernels/avx2/hash_step_parts.hpp"
#include "kernels/kernels.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {
namespace {

// One lane's round, B ^= f(A + k), k being word C of the lane-J key at
// kw[C][J]. The lookups of bytes 1 and 3 are XORed together, and B takes
// byte 0's, while byte 2's index, which takes one step more, is extracted:
// so B waits on byte 2's lookup only for its last XOR.
#define VM_LANE(C, J, A, B)                                                    \
    "movl %[" A "], %[t]\n\t"                                                  \
    "addl " #C "*16+" #J "*4(%[kw]), %[t]\n\t"                                 \
    "movzbl %h[t], %[v]\n\t"                                                   \
    "movl %[t], %[u]\n\t"                                                      \
    "shrl $24, %[u]\n\t"                                                       \
    "movl 1024(%[tab],%q[v],4), %[v]\n\t"                                      \
    "xorl 3072(%[tab],%q[u],4), %[v]\n\t"                                      \
    "movzbl %b[t], %[u]\n\t"                                                   \
    "xorl (%[tab],%q[u],4), %[" B "]\n\t"                                      \
    "shrl $16, %[t]\n\t"                                                       \
    "movzbl %b[t], %[t]\n\t"                                                   \
    "xorl %[v], %[" B "]\n\t"                                                  \
    "xorl 2048(%[tab],%q[t],4), %[" B "]\n\t"

// The same round on the wide tables: the lookups of nibbles 3-5 (index
// by bextr, under the control 12 bits from bit 12) and 0-2 are XORed
// together while B takes byte 3's, so B waits one XOR after the last
// lookup. The key columns are a memory operand here, to leave a register
// for the bextr control: %H prints its address plus 8, which is taken
// back, so the offset always joins a displacement.
#define VM_WIDE_LANE(C, J, A, B)                                               \
    "movl %[" A "], %[t]\n\t"                                                  \
    "addl " #C "*16+" #J "*4-8+%H[kw], %[t]\n\t"                               \
    "bextrl %[mid], %[t], %[v]\n\t"                                            \
    "movl %[t], %[u]\n\t"                                                      \
    "andl $0xfff, %[u]\n\t"                                                    \
    "shrl $24, %[t]\n\t"                                                       \
    "movl 4*%c[mid_at](%[tab],%q[v],4), %[v]\n\t"                              \
    "xorl (%[tab],%q[u],4), %[v]\n\t"                                          \
    "xorl 4*%c[top_at](%[tab],%q[t],4), %[" B "]\n\t"                          \
    "xorl %[v], %[" B "]\n\t"

// Two rounds in all four lanes through LANE: the first updates b under key
// word C0, the second a under C1.
#define VM_PAIR_OF(LANE, C0, C1)                                               \
    LANE(C0, 0, "a0", "b0")                                                    \
    LANE(C0, 1, "a1", "b1")                                                    \
    LANE(C0, 2, "a2", "b2")                                                    \
    LANE(C0, 3, "a3", "b3")                                                    \
    LANE(C1, 0, "b0", "a0")                                                    \
    LANE(C1, 1, "b1", "a1")                                                    \
    LANE(C1, 2, "b2", "a2")                                                    \
    LANE(C1, 3, "b3", "a3")
#define VM_PAIR(C0, C1) VM_PAIR_OF(VM_LANE, C0, C1)
#define VM_WIDE_PAIR(C0, C1) VM_PAIR_OF(VM_WIDE_LANE, C0, C1)

// The 32 rounds' key words, in pairs; they must be kEncryptOrder's.
// clang-format off
#define VM_ORDER(X)                                                            \
    X(0, 1) X(2, 3) X(4, 5) X(6, 7)                                            \
    X(0, 1) X(2, 3) X(4, 5) X(6, 7)                                            \
    X(0, 1) X(2, 3) X(4, 5) X(6, 7)                                            \
    X(7, 6) X(5, 4) X(3, 2) X(1, 0)
// clang-format on

#define VM_LIST(C0, C1) C0, C1,
constexpr uint8_t kAsmOrder[kRounds] = {VM_ORDER(VM_LIST)};
#undef VM_LIST

constexpr bool same_order(const RoundOrder &o) {
    for (int r = 0; r < kRounds; ++r)
        if (kAsmOrder[r] != o.key[r])
            return false;
    return true;
}
static_assert(same_order(kEncryptOrder));

// Four words into the lanes of a vector: moves and unpacks, which are
// shorter than a chain of inserts.
inline Xmm lanes(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    const auto word = [](uint32_t w) {
        return _mm_cvtsi32_si128(static_cast<int>(w));
    };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(word(w0), word(w1)),
                              _mm_unpacklo_epi32(word(w2), word(w3)));
}

enum class Tables { rotated, wide };

// The step loop: the rounds of the chosen tables, between the vector
// side's parts:
// - Vector::keys(h_even, h_odd, block, kw) writes word c of key j to
//   kw[c][j];
// - Vector::share(h_even, h_odd, block) is psi^61(psi(M) ^ H);
// - Vector::next(a, b, share, h_even, h_odd) sets the next chain from the
//   encryptions' a and b lanes (lane j's block is (b, a): words 2j and
//   2j + 1) and the share.
// The chain is held as its even and its odd words: lane j of the two is
// the block that encryption j starts from.
template <Tables T, typename Vector>
void run_steps(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
               std::size_t n) {
    alignas(64) uint32_t kw[8][4];
    Xmm h_even = even_words(loadu(h), loadu(h + 4)),
        h_odd = odd_words(loadu(h), loadu(h + 4));
    for (; n > 0; --n, blocks += 32) {
        Vector::keys(h_even, h_odd, blocks, kw);
        const auto share = Vector::share(h_even, h_odd, blocks);

        uint32_t a0 = static_cast<uint32_t>(_mm_cvtsi128_si32(h_even)),
                 a1 = static_cast<uint32_t>(_mm_extract_epi32(h_even, 1)),
                 a2 = static_cast<uint32_t>(_mm_extract_epi32(h_even, 2)),
                 a3 = static_cast<uint32_t>(_mm_extract_epi32(h_even, 3)),
                 b0 = static_cast<uint32_t>(_mm_cvtsi128_si32(h_odd)),
                 b1 = static_cast<uint32_t>(_mm_extract_epi32(h_odd, 1)),
                 b2 = static_cast<uint32_t>(_mm_extract_epi32(h_odd, 2)),
                 b3 = static_cast<uint32_t>(_mm_extract_epi32(h_odd, 3));
        uint32_t t, u, v;
        if constexpr (T == Tables::rotated) {
            const uint32_t *tab = &s.rotated[0][0];
            asm(VM_ORDER(VM_PAIR)
                : [a0] "+r"(a0), [a1] "+r"(a1), [a2] "+r"(a2), [a3] "+r"(a3),
                  [b0] "+r"(b0), [b1] "+r"(b1), [b2] "+r"(b2), [b3] "+r"(b3),
                  [t] "=&Q"(t), [u] "=&r"(u), [v] "=&R"(v)
                : [tab] "r"(tab), [kw] "r"(kw),
                  "m"(*reinterpret_cast<const uint32_t(*)[4 * 256]>(tab)),
                  "m"(kw)
                : "cc");
        } else {
            const uint32_t *tab = s.wide, mid = 12 << 8 | 12;
            asm(VM_ORDER(VM_WIDE_PAIR)
                : [a0] "+r"(a0), [a1] "+r"(a1), [a2] "+r"(a2), [a3] "+r"(a3),
                  [b0] "+r"(b0), [b1] "+r"(b1), [b2] "+r"(b2), [b3] "+r"(b3),
                  [t] "=&r"(t), [u] "=&r"(u), [v] "=&r"(v)
                : [tab] "r"(tab), [mid] "r"(mid), [kw] "o"(kw),
                  [mid_at] "i"(kWideMid), [top_at] "i"(kWideTop),
                  "m"(*reinterpret_cast<const uint32_t(*)[kWideWords]>(tab))
                : "cc");
        }
        Vector::next(lanes(a0, a1, a2, a3), lanes(b0, b1, b2, b3), share,
                     h_even, h_odd);
    }
    _mm_storeu_si128(reinterpret_cast<Xmm *>(h),
                     _mm_unpacklo_epi32(h_even, h_odd));
    _mm_storeu_si128(reinterpret_cast<Xmm *>(h + 4),
                     _mm_unpackhi_epi32(h_even, h_odd));
}

#undef VM_ORDER
#undef VM_WIDE_PAIR
#undef VM_PAIR
#undef VM_PAIR_OF
#undef VM_WIDE_LANE
#undef VM_LANE

} // namespace
} // namespace velmoran::internal
