// The OFB counter step: end-around carry on both words.
#include <gtest/gtest.h>

#include "modes/counter_steps.hpp"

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

} // namespace
