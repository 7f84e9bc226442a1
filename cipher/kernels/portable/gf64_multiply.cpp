// GF(2^64) products by a masked shift-and-add: for each bit of one operand
// the other, times x^i, is added under a mask made from the bit, and the
// doubling folds its top bit back in as 0x1b under a mask too.
#include "kernels/magma_kernels.hpp"

namespace velmoran::internal::portable {

namespace {

// A big-endian block, or (reversed) a byte-reversed one.
uint64_t load_block(const unsigned char *p, bool reversed = false) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[reversed ? 7 - i : i];
    return v;
}

uint64_t multiply(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        r ^= a & (0 - ((b >> i) & 1));
        a = a << 1 ^ (0x1bu & (0 - (a >> 63)));
    }
    return r;
}

} // namespace

uint64_t gf64_dot(const unsigned char *h, const unsigned char *x,
                  std::size_t n) {
    uint64_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s ^= multiply(load_block(h + 8 * i, true), load_block(x + 8 * i));
    return s;
}

} // namespace velmoran::internal::portable
