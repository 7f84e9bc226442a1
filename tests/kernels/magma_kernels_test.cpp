// Magma's helper kernels, every one of the registry's lists that runs
// here: the GF(2^64) sums (H operands byte-reversed) against a bit-by-bit
// product written from the field's definition, and the byte reversals
// against a byte-by-byte one, over every count a call may hand them.
#include <gtest/gtest.h>

#include <vector>

#include "kernels/registry.hpp"
#include "test_util.hpp"

namespace {

namespace vi = velmoran::internal;
using Buf = std::vector<unsigned char>;

uint64_t be64(const unsigned char *p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | p[i];
    return v;
}

// The H operand comes byte-reversed, as the kernels leave Magma's blocks.
uint64_t le64(const unsigned char *p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// a times b modulo x^64 + x^4 + x^3 + x + 1, one bit of b at a time.
uint64_t multiply(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        if ((b >> i) & 1)
            r ^= a;
        a = (a << 1) ^ ((a >> 63) ? 0x1b : 0);
    }
    return r;
}

TEST(MagmaKernels, Gf64SumsMatchTheFieldsProduct) {
    velmoran_test::Bytes rnd(9058);
    for (const vi::Gf64Kernel &k : vi::gf64_kernels()) {
        if (!k.runs_here())
            continue;
        // Every tail of the wide kernels' loops, and long runs.
        std::vector<std::size_t> counts = {127, 128, 1000};
        for (std::size_t n = 0; n <= 40; ++n)
            counts.push_back(n);
        for (std::size_t n : counts) {
            Buf h = rnd(8 * n), x = rnd(8 * n);
            // The top bits set, where reduction works hardest, in the first
            // block and in the last.
            for (std::size_t i = 0; i < 8 && n > 0; ++i)
                h[i] = x[i] = h[8 * n - 8 + i] = x[8 * n - 8 + i] = 0xff;
            uint64_t want = 0;
            for (std::size_t i = 0; i < n; ++i)
                want ^=
                    multiply(le64(h.data() + 8 * i), be64(x.data() + 8 * i));
            EXPECT_EQ(k.fn(h.data(), x.data(), n), want) << k.name << " " << n;
        }
    }
}

TEST(MagmaKernels, ReversalsMatchByteByByte) {
    velmoran_test::Bytes rnd(8891);
    for (const vi::ReverseKernel &k : vi::reverse_kernels()) {
        if (!k.runs_here())
            continue;
        for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 9u, 128u})
            for (bool with_mask : {false, true}) {
                const Buf in = rnd(8 * n), mask = rnd(8 * n);
                Buf want(8 * n), got(8 * n), same = in;
                for (std::size_t i = 0; i < 8 * n; ++i)
                    want[i] = static_cast<unsigned char>(
                        in[i - i % 8 + 7 - i % 8] ^ (with_mask ? mask[i] : 0));
                k.fn(in.data(), with_mask ? mask.data() : nullptr, got.data(),
                     n);
                EXPECT_EQ(got, want) << k.name << " " << n;
                k.fn(same.data(), with_mask ? mask.data() : nullptr,
                     same.data(), n); // in place
                EXPECT_EQ(same, want) << k.name << " " << n << " in place";
            }
    }
}

} // namespace
