// The public-data hash kernels against the portable step under the
// built-in and the CryptoPro sets; the portable step is itself held to a
// plain step (rounds read straight from the set's rows nibble by nibble,
// psi applied 74 times step by step). Runs are chained through one value and
// cut at random points, so a kernel that mishandles a run's start or end, or
// carries state from one call to the next, shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/hash_keys.hpp"
#include "kernels/kernels.hpp"
#include "kernels/registry.hpp"
#include "core/psi.hpp"
#include "test_util.hpp"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran::internal::Sbox;
using velmoran_test::Bytes;

using velmoran::internal::HashKernel;

// The public-data kernels of the registry that run here.
std::vector<const HashKernel *> public_kernels() {
    std::vector<const HashKernel *> k;
    for (const HashKernel &p : velmoran::internal::public_hash_kernels()) {
        if (p.runs_here())
            k.push_back(&p);
        else
            std::printf("%s: skipped, this CPU does not run it\n", p.name);
    }
    return k;
}

// f(x) from the rows: S(n) substitutes nibble n - 1 and is stored as row
// 8 - n.
uint32_t plain_f(const Sbox &s, uint32_t x) {
    uint32_t y = 0;
    for (int n = 0; n < 8; ++n)
        y |= uint32_t(s.rows[7 - n][(x >> (4 * n)) & 15]) << (4 * n);
    return y << 11 | y >> 21;
}

void plain_step(const Sbox &s, uint32_t h[8], const unsigned char *block) {
    uint32_t m[8];
    for (int i = 0; i < 8; ++i)
        m[i] = velmoran::internal::load32(block + 4 * i);
    velmoran::internal::Key keys[4];
    velmoran::internal::step_keys(h, m, keys);
    uint32_t y[8];
    for (int j = 0; j < 4; ++j) {
        uint32_t a = h[2 * j], b = h[2 * j + 1];
        for (int r = 0; r < velmoran::internal::kRounds; ++r) {
            b ^= plain_f(
                s, a + keys[j].k[velmoran::internal::kEncryptOrder.key[r]]);
            std::swap(a, b);
        }
        // An even number of swaps leaves (a, b) in their starting roles; the
        // output block is (b, a).
        y[2 * j] = b;
        y[2 * j + 1] = a;
    }
    for (int i = 0; i < 12; ++i)
        velmoran::internal::psi_step(y);
    for (int i = 0; i < 8; ++i)
        y[i] ^= m[i];
    velmoran::internal::psi_step(y);
    for (int i = 0; i < 8; ++i)
        y[i] ^= h[i];
    for (int i = 0; i < 61; ++i)
        velmoran::internal::psi_step(y);
    std::copy(y, y + 8, h);
}

void plain_blocks(const Sbox &s, uint32_t h[8], const unsigned char *blocks,
                  std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        plain_step(s, h, blocks + 32 * i);
}

struct Set {
    const char *name;
    const Sbox &s;
};

const Set kSets[] = {
    {"built-in", velmoran::internal::kSboxSets[0]},
    {"CryptoPro", velmoran::internal::kSboxSets[1]},
};

void load_chain(const Buf &bytes, uint32_t h[8]) {
    for (int i = 0; i < 8; ++i)
        h[i] = velmoran::internal::load32(bytes.data() + 4 * i);
}

TEST(PublicHash, PlainStepIsThePortableStep) {
    Bytes rnd(600);
    for (const Set &set : kSets)
        for (int trial = 0; trial < 20; ++trial) {
            const Buf chain = rnd(32), data = rnd(32 * 3);
            uint32_t got[8], want[8];
            load_chain(chain, got);
            load_chain(chain, want);
            plain_blocks(set.s, got, data.data(), 3);
            velmoran::internal::portable::hash_blocks(set.s, want, data.data(),
                                                      3);
            ASSERT_TRUE(std::equal(got, got + 8, want))
                << set.name << " set, trial " << trial;
        }
}

// The rotated and the wide word tables give the round function, for every
// set: every entry of the wide tables is met (nibbles 0-2 and 3-5 of x run
// through all values, with the rest random).
TEST(PublicHash, WordTablesGiveTheRoundFunction) {
    Bytes rnd(601);
    for (const Sbox &s : velmoran::internal::kSboxSets)
        for (uint32_t i = 0; i < 4096; ++i) {
            const Buf w = rnd(4);
            const uint32_t x =
                (velmoran::internal::load32(w.data()) & 0xff000000) | i << 12 |
                (i ^ 0xa5a);
            const uint32_t rotated =
                s.rotated[0][x & 0xff] ^ s.rotated[1][(x >> 8) & 0xff] ^
                s.rotated[2][(x >> 16) & 0xff] ^ s.rotated[3][x >> 24];
            const uint32_t wide =
                s.wide[x & 0xfff] ^
                s.wide[velmoran::internal::kWideMid + ((x >> 12) & 0xfff)] ^
                s.wide[velmoran::internal::kWideTop + (x >> 24)];
            ASSERT_EQ(rotated, plain_f(s, x)) << std::hex << "x=" << x;
            ASSERT_EQ(wide, plain_f(s, x)) << std::hex << "x=" << x;
        }
}

// Whole runs of 0 to 40 blocks and a few long ones, from unaligned
// buffers; chains and messages of all ones drive every carry of the key
// additions.
TEST(PublicHash, RunsMatchThePortableStep) {
    Bytes rnd(602);
    for (const HashKernel *k : public_kernels())
        for (const Set &set : kSets)
            for (std::size_t n = 0; n <= 44; ++n) {
                const std::size_t blocks = n <= 40 ? n : 100 + 37 * (n - 40);
                const std::size_t shift = rnd.below(32);
                Buf data = rnd(32 * blocks + shift);
                Buf chain = rnd(32);
                if (n % 9 == 4) {
                    std::fill(data.begin(), data.end(), 0xff);
                    std::fill(chain.begin(), chain.end(), 0xff);
                }
                uint32_t got[8], want[8];
                load_chain(chain, got);
                load_chain(chain, want);
                velmoran::internal::portable::hash_blocks(
                    set.s, want, data.data() + shift, blocks);
                k->fn(set.s, got, data.data() + shift, blocks);
                EXPECT_TRUE(std::equal(got, got + 8, want))
                    << k->name << ", " << set.name << " set, " << blocks
                    << " blocks";
            }
}

TEST(PublicHash, RandomSplitsGiveTheWholeRun) {
    Bytes rnd(603);
    for (const HashKernel *k : public_kernels())
        for (const Set &set : kSets)
            for (int trial = 0; trial < 10; ++trial) {
                const std::size_t blocks = 1 + rnd.below(200);
                const Buf data = rnd(32 * blocks), chain = rnd(32);
                uint32_t got[8], want[8];
                load_chain(chain, got);
                load_chain(chain, want);
                velmoran::internal::portable::hash_blocks(set.s, want,
                                                          data.data(), blocks);
                for (std::size_t at = 0; at < blocks;) {
                    const std::size_t piece = std::min<std::size_t>(
                        blocks - at, rnd.below(4) == 0 ? 0 : rnd.below(40));
                    k->fn(set.s, got, data.data() + 32 * at, piece);
                    at += piece;
                }
                EXPECT_TRUE(std::equal(got, got + 8, want))
                    << k->name << ", " << set.name << " set, " << blocks
                    << " blocks";
            }
}

} // namespace
