// GF(2^64) products by integer multiplication with holes. Each operand is
// cut into four words that keep every fourth bit (bits i mod 4 = 0, 1, 2,
// 3). In the ordinary product of two such words every term lands on one
// class, and at a position below bit 60 at most fifteen one-bit terms add,
// a sum that fits in the four bits up to the class's next position (at
// bit 60 the sixteenth term's carry leaves the word): so each position's
// bit is the XOR of its terms, and the carry-less product's low 64 bits
// are the four classes' bits picked out of the XOR of the four products
// that land on each. The high half is the low half of the bit-reversed
// operands' product, reversed and shifted by one. The products of a run
// are summed unreduced and reduced once. Multiplication, shifts and masks
// only: no branch and no address depends on the operands, and the time
// does not either where the CPU's 64-bit multiply takes a time independent
// of its operands (as on current x86-64 cores; SECURITY.md).
#include "core/bytes.hpp"
#include "kernels/magma_kernels.hpp"

namespace velmoran::internal::portable {

namespace {

// A byte-reversed block (h), as a little-endian word; a big-endian one (x).
uint64_t load_reversed(const unsigned char *p) {
    return uint64_t{load32(p + 4)} << 32 | load32(p);
}

uint64_t load_block(const unsigned char *p) {
    return __builtin_bswap64(load_reversed(p));
}

// The low 64 bits of the carry-less product of a and b.
uint64_t multiply_low(uint64_t a, uint64_t b) {
    constexpr uint64_t m0 = 0x1111111111111111, m1 = m0 << 1, m2 = m0 << 2,
                       m3 = m0 << 3;
    const uint64_t a0 = a & m0, a1 = a & m1, a2 = a & m2, a3 = a & m3;
    const uint64_t b0 = b & m0, b1 = b & m1, b2 = b & m2, b3 = b & m3;
    const uint64_t z0 = (a0 * b0) ^ (a1 * b3) ^ (a2 * b2) ^ (a3 * b1);
    const uint64_t z1 = (a0 * b1) ^ (a1 * b0) ^ (a2 * b3) ^ (a3 * b2);
    const uint64_t z2 = (a0 * b2) ^ (a1 * b1) ^ (a2 * b0) ^ (a3 * b3);
    const uint64_t z3 = (a0 * b3) ^ (a1 * b2) ^ (a2 * b1) ^ (a3 * b0);
    return (z0 & m0) | (z1 & m1) | (z2 & m2) | (z3 & m3);
}

uint64_t reverse_bits(uint64_t v) {
    v = __builtin_bswap64(v);
    v = (v >> 4 & 0x0f0f0f0f0f0f0f0f) | (v & 0x0f0f0f0f0f0f0f0f) << 4;
    v = (v >> 2 & 0x3333333333333333) | (v & 0x3333333333333333) << 2;
    return (v >> 1 & 0x5555555555555555) | (v & 0x5555555555555555) << 1;
}

// x^64 = x^4 + x^3 + x + 1: v x^64 is v times that, whose low word this is,
// and (over) the bits of it above the word, at most four.
uint64_t times_x64(uint64_t v) { return v ^ v << 1 ^ v << 3 ^ v << 4; }
uint64_t times_x64_over(uint64_t v) { return v >> 63 ^ v >> 61 ^ v >> 60; }

} // namespace

uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n) {
    // Bit reversal is linear, so the reversed high halves are summed and
    // the sum reversed once.
    uint64_t low = 0, high_reversed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const uint64_t a = load_reversed(h + 8 * i), b = load_block(x + 8 * i);
        low ^= multiply_low(a, b);
        high_reversed ^= multiply_low(reverse_bits(a), reverse_bits(b));
    }
    // The high half folds into the low one, and its few bits above the word
    // once more (their own fold stays inside it).
    const uint64_t high = reverse_bits(high_reversed) >> 1;
    return low ^ times_x64(high) ^ times_x64(times_x64_over(high));
}

} // namespace velmoran::internal::portable
