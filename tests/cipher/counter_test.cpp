// The OFB counter step: end-around carry on both words; the counters'
// fill() of a run gives the blocks of the step applied block by block.
#include <gtest/gtest.h>

#include "modes/counter_steps.hpp"

#include <vector>

namespace {

TEST(OfbCounter, EndAroundCarry) {
    struct Case {
        uint32_t (*step)(uint32_t);
        uint32_t in, out;
    };
    const Case cases[] = {
        {velmoran::internal::ofb_step0, 0xFEFEFEFFu,
         0x00000001u}, // wraps, carry in
        {velmoran::internal::ofb_step0, 0xFEFEFEFEu,
         0xFFFFFFFFu}, // all ones stays
        {velmoran::internal::ofb_step0, 0x00000000u, 0x01010101u},
        {velmoran::internal::ofb_step0, 0xFFFFFFFFu, 0x01010101u},
        {velmoran::internal::ofb_step1, 0xFFFFFFFFu, 0x01010104u},
        {velmoran::internal::ofb_step1, 0xFEFEFEFBu, 0xFFFFFFFFu},
        {velmoran::internal::ofb_step1, 0xFEFEFEFCu, 0x00000001u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.step(c.in), c.out) << std::hex << c.in;
}

// Runs of every length a mode asks for, from counters on and around the
// words' carries, against the single steps.
TEST(OfbCounter, FillGivesTheStepsBlockByBlock) {
    using namespace velmoran::internal;
    const auto add = [](uint32_t w) { return w + 0x01010101u; };
    const struct {
        const char *name;
        void (*fill)(unsigned char *, unsigned char *, std::size_t);
        uint32_t (*step0)(uint32_t);
    } counters[] = {
        {"legacy OFB", LegacyOfbCounter::fill, ofb_step0},
        {"standard", StandardCounter::fill, +add},
    };
    const uint32_t starts[] = {0u,          1u,          0xFFFFFFFFu,
                               0xFFFFFFFEu, 0xFEFEFEFEu, 0xFEFEFEFFu,
                               0xFEFEFEFBu, 0xF0F0F0F0u, 0x80000000u};
    for (const auto &counter : counters)
        for (uint32_t w0 : starts)
            for (uint32_t w1 : starts)
                for (std::size_t n : {1u, 2u, 7u, 8u, 9u, 16u, 100u, 128u}) {
                    unsigned char ctr[8];
                    store32(ctr, w0);
                    store32(ctr + 4, w1);
                    std::vector<unsigned char> out(8 * n);
                    counter.fill(ctr, out.data(), n);
                    uint32_t r0 = w0, r1 = w1;
                    for (std::size_t i = 0; i < n; ++i) {
                        r0 = counter.step0(r0);
                        r1 = ofb_step1(r1);
                        ASSERT_EQ(load32(out.data() + 8 * i), r0)
                            << counter.name << std::hex << " " << w0 << " "
                            << std::dec << n << " block " << i;
                        ASSERT_EQ(load32(out.data() + 8 * i + 4), r1)
                            << counter.name << std::hex << " " << w1 << " "
                            << std::dec << n << " block " << i;
                    }
                    EXPECT_EQ(load32(ctr), r0) << counter.name;
                    EXPECT_EQ(load32(ctr + 4), r1) << counter.name;
                }
}

} // namespace

// The big-endian counters of Magma CTR and MGM, from starts on and around
// their carries: CTR carries across the halves and wraps modulo 2^64, MGM's
// Y wraps its right half alone, its Z its left half alone; the first block
// is the start itself and the counter goes on after the last. The Reversed
// forms write each block byte-reversed.
TEST(BigEndianCounter, FillWrapsWhereEachCounterWraps) {
    using namespace velmoran::internal;
    const struct {
        const char *name;
        void (*fill)(unsigned char *, unsigned char *, std::size_t);
        uint64_t (*step)(uint64_t); // one block on
        bool reversed;
    } counters[] = {
        {"Magma CTR", MagmaCounter::fill, [](uint64_t c) { return c + 1; },
         false},
        {"Magma CTR reversed", ReversedMagmaCounter::fill,
         [](uint64_t c) { return c + 1; }, true},
        {"MGM Y", MgmYCounter::fill,
         [](uint64_t c) {
             return (c & 0xffffffff00000000u) |
                    static_cast<uint32_t>(uint32_t(c) + 1);
         },
         false},
        {"MGM Y reversed", ReversedMgmYCounter::fill,
         [](uint64_t c) {
             return (c & 0xffffffff00000000u) |
                    static_cast<uint32_t>(uint32_t(c) + 1);
         },
         true},
        {"MGM Z", MgmZCounter::fill,
         [](uint64_t c) {
             return uint64_t(uint32_t(c >> 32) + 1) << 32 | uint32_t(c);
         },
         false},
        {"MGM Z reversed", ReversedMgmZCounter::fill,
         [](uint64_t c) {
             return uint64_t(uint32_t(c >> 32) + 1) << 32 | uint32_t(c);
         },
         true},
    };
    const uint64_t starts[] = {0u,
                               0x12345678fffffffeu,
                               0xfffffffe12345678u,
                               0xffffffffffffffffu,
                               0x00000000ffffffffu,
                               0x7fffffff7fffffffu};
    for (const auto &counter : counters)
        for (uint64_t start : starts)
            for (std::size_t n : {1u, 2u, 3u, 8u, 9u, 16u, 127u, 128u}) {
                unsigned char ctr[8];
                for (int i = 0; i < 8; ++i)
                    ctr[i] = static_cast<unsigned char>(start >> (56 - 8 * i));
                std::vector<unsigned char> out(8 * n);
                counter.fill(ctr, out.data(), n);
                uint64_t want = start;
                const auto read = [](const unsigned char *p, bool reversed) {
                    uint64_t v = 0;
                    for (int i = 0; i < 8; ++i)
                        v = v << 8 | p[reversed ? 7 - i : i];
                    return v;
                };
                for (std::size_t i = 0; i < n; ++i, want = counter.step(want))
                    ASSERT_EQ(read(out.data() + 8 * i, counter.reversed), want)
                        << counter.name << " from " << std::hex << start
                        << " block " << i;
                EXPECT_EQ(read(ctr, false), want)
                    << counter.name << std::hex << start;
            }
}
