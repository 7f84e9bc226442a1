// The hash's running sums: the bit count takes any 64-bit byte count in one
// addition (an update of more than 2^32 bytes included) and carries through
// all eight words; the checksum carries through all eight.
#include <gtest/gtest.h>

#include <array>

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

} // namespace
