// MAC: the empty message, zero padding, and independence of buffer place.
#include <gtest/gtest.h>

#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;

// The length is passed apart from the buffer and must not exceed its size when positive. The 0xcc
// filling is replaced only by what the call writes.
Buf mac_of(const Buf &data, const Buf &key, int32_t len) {
    Buf m(8, 0xcc);
    GOST_mac(data.data(), len, m.data(), key.data());
    return m;
}

TEST(Mac, EmptyOrNegativeLengthGivesZerosWithoutReadingInput) {
    const unsigned char key[32] = {1, 2, 3};
    for (int32_t len : {0, -1, INT32_MIN}) {
        // The nines make sure that the zeros were written by the call. The null input would fault
        // if it were read.
        unsigned char m[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        GOST_mac(nullptr, len, m, key);
        EXPECT_EQ(velmoran_test::hex(m, 8), "0000000000000000");
    }
    // Eight zero bytes run one pass of 16 rounds: not the empty code.
    const Buf zeros(8, 0), k(32, 0x11);
    EXPECT_NE(mac_of(zeros, k, 8), Buf(8, 0));
}

TEST(Mac, AppendingZerosToTheNextBlockBoundaryChangesNothing) {
    Bytes rnd(30);
    const Buf key = rnd(32);
    for (int32_t len : {1, 5, 7, 9, 15, 20}) {
        Buf data = rnd(len);
        const Buf m = mac_of(data, key, len);
        // This rounds up to a multiple of 8: 9 becomes 16 and 20 becomes 24. None of the lengths
        // is a multiple already, so at least one zero is added each time.
        data.resize((len + 7) / 8 * 8, 0);
        EXPECT_EQ(mac_of(data, key, int32_t(data.size())), m) << len;
        // A further whole zero block does change it.
        data.resize(data.size() + 8, 0);
        EXPECT_NE(mac_of(data, key, int32_t(data.size())), m) << len;
    }
}

TEST(Mac, ResultIndependentOfOutputPlaceAndInputUntouched) {
    Bytes rnd(31);
    const Buf key = rnd(32), data = rnd(37);
    const Buf copy = data;
    const Buf m = mac_of(data, key, 37);
    // The code goes to an odd offset and fills indices 3 to 10, so 2 and 11 are the neighbours
    // that must keep their 0x77.
    Buf wide(20, 0x77);
    GOST_mac(data.data(), 37, wide.data() + 3, key.data());
    EXPECT_EQ(Buf(wide.begin() + 3, wide.begin() + 11), m);
    EXPECT_EQ(wide[2], 0x77);
    EXPECT_EQ(wide[11], 0x77);
    EXPECT_EQ(data, copy);
}

TEST(Mac, EveryDataAndKeyBitMatters) {
    Bytes rnd(32);
    const Buf key = rnd(32), data = rnd(24);
    const Buf m = mac_of(data, key, 24);
    // A step of 7 bits tries 28 of the 192 data bits. It is shorter than a byte and prime to 8, so
    // every byte and every bit position is still touched. The step of 5 below does the same for
    // the key, with 52 of 256 bits.
    for (int bit = 0; bit < 24 * 8; bit += 7) {
        Buf d = data;
        d[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
        EXPECT_NE(mac_of(d, key, 24), m) << bit;
    }
    for (int bit = 0; bit < 256; bit += 5) {
        Buf k = key;
        k[bit / 8] ^= static_cast<unsigned char>(1 << (bit % 8));
        EXPECT_NE(mac_of(data, k, 24), m) << bit;
    }
}

} // namespace
