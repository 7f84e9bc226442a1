// The hash's running sums: the bit count takes any 64-bit byte count in one
// addition (an update of more than 2^32 bytes included) and carries through
// all eight words; the checksum carries through all eight, block by block
// or many blocks at once.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/hash_sums.hpp"

namespace {

using Words = std::array<uint32_t, 8>;

TEST(HashSums, BitCountTakesAnyByteCountAtOnce) {
    struct Case {
        Words before;
        uint64_t bytes;
        Words after;
    } cases[] = {
        {{}, 3, {24}},
        {{}, (uint64_t(1) << 32) + 5, {40, 8}}, // more than 2^32 bytes
        {{}, uint64_t(1) << 61, {0, 0, 1}},     // 2^64 bits
        {{}, ~uint64_t(0), {0xfffffff8u, 0xffffffffu, 7}},
        {{0xfffffff8u, 0xffffffffu}, 1, {0, 0, 1}}, // carry out of word 1
        {{0xfffffff8u, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
          0xffffffffu, 0xffffffffu, 0xffffffffu},
         1,
         {}}, // modulo 2^256
    };
    for (const Case &c : cases) {
        Words w = c.before;
        velmoran::internal::add_bit_count(w.data(), c.bytes);
        EXPECT_EQ(w, c.after) << c.bytes;
    }
}

TEST(HashSums, ChecksumCarriesThroughEveryWord) {
    Words sum;
    sum.fill(0xffffffffu);
    unsigned char one[32] = {1};
    velmoran::internal::add_to_checksum(sum.data(), one);
    EXPECT_EQ(sum, Words{});
    unsigned char block[32];
    for (int i = 0; i < 32; ++i)
        block[i] = static_cast<unsigned char>(0x80 + i);
    sum = {0x7f7f7f7fu};
    velmoran::internal::add_to_checksum(sum.data(), block);
    // 0x83828180 + 0x7f7f7f7f carries one into word 1.
    EXPECT_EQ(sum[0], 0x03020100u - 1);
    EXPECT_EQ(sum[1], 0x87868584u + 1);
}

// Many blocks at once, in 64-bit columns, give the sum of adding them one
// by one: blocks of all ones, whose columns carry most, and mixed ones,
// from a sum that carries on its own.
TEST(HashSums, ManyBlocksAtOnceAsOneByOne) {
    std::vector<unsigned char> blocks(32 * 700);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = i < 32 * 300 ? 0xff : static_cast<unsigned char>(i * 131);
    for (std::size_t n : {0u, 1u, 2u, 300u, 700u}) {
        Words one_by_one, at_once;
        one_by_one.fill(0xfffffff0u);
        at_once = one_by_one;
        for (std::size_t b = 0; b < n; ++b)
            velmoran::internal::add_to_checksum(one_by_one.data(),
                                                blocks.data() + 32 * b);
        velmoran::internal::add_blocks_to_checksum(at_once.data(),
                                                   blocks.data(), n);
        EXPECT_EQ(at_once, one_by_one) << n;
    }
}

} // namespace
