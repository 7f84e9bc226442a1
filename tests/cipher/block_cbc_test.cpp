// Single blocks and CBC: round trips, in-place use, padding and chaining.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::hex;

// Tries each of 200 random key and block pairs three ways: into separate buffers, with input and
// output in the same storage, and with decryption applied first, since each function must undo the
// other in either order.
TEST(Block, DecryptInvertsEncryptBothWaysAndInPlace) {
    Bytes rnd(1);
    for (int trial = 0; trial < 200; ++trial) {
        const Buf key = rnd(32), block = rnd(8);
        Buf enc(8), dec(8), x = block;
        GOST_blockencrypt(block.data(), enc.data(), key.data());
        GOST_blockdecrypt(enc.data(), dec.data(), key.data());
        ASSERT_EQ(dec, block);
        // Two functions that merely copied their input would pass the round trip, so the
        // ciphertext must also differ from the block.
        ASSERT_NE(enc, block);

        GOST_blockencrypt(x.data(), x.data(), key.data());
        ASSERT_EQ(x, enc);
        GOST_blockdecrypt(x.data(), x.data(), key.data());
        ASSERT_EQ(x, block);

        GOST_blockdecrypt(block.data(), dec.data(), key.data());
        GOST_blockencrypt(dec.data(), enc.data(), key.data());
        ASSERT_EQ(enc, block);
    }
}

TEST(Cbc, NothingHappensForZeroOrNegativeLength) {
    const unsigned char key[32] = {1};
    // The input pointer is null, so a negative length taken as unsigned, or rounded up to a block,
    // would read through it at once.
    for (int32_t len : {0, -1, -8, INT32_MIN}) {
        unsigned char iv[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {0};
        GOST_cbcencrypt(nullptr, out, len, iv, key);
        GOST_cbcdecrypt(nullptr, out, len, iv, key);
        EXPECT_EQ(hex(iv, 8), "0102030405060708");
        EXPECT_EQ(hex(out, 8), "0000000000000000");
    }
}

TEST(Cbc, OneBlockIsBlockEncryptionOfDataXorIv) {
    Bytes rnd(2);
    const Buf key = rnd(32), data = rnd(8), iv0 = rnd(8);
    Buf x(8), expect(8), out(8), iv = iv0;
    for (int i = 0; i < 8; ++i)
        x[i] = data[i] ^ iv0[i];
    GOST_blockencrypt(x.data(), expect.data(), key.data());
    GOST_cbcencrypt(data.data(), out.data(), 8, iv.data(), key.data());
    EXPECT_EQ(out, expect);
    EXPECT_EQ(iv, out);
}

TEST(Cbc, PartialLastBlockIsZeroPadded) {
    Bytes rnd(3);
    const Buf key = rnd(32), iv0 = rnd(8);
    for (int32_t len : {1, 7, 13, 31}) {
        const Buf data = rnd(len);
        Buf padded = data;
        // Rounds up to whole blocks: 1 and 7 give 8, 13 gives 16, 31 gives 32. resize() fills the
        // added bytes with zeros, so encrypting this buffer shows what the padding has to be.
        padded.resize((len + 7) / 8 * 8, 0);
        const int32_t whole = static_cast<int32_t>(padded.size());

        // A guard byte after the padded output stays untouched.
        Buf out(padded.size() + 1, 0xa5), ref(padded.size());
        Buf iv = iv0, iv_ref = iv0;
        GOST_cbcencrypt(data.data(), out.data(), len, iv.data(), key.data());
        GOST_cbcencrypt(padded.data(), ref.data(), whole, iv_ref.data(),
                        key.data());
        EXPECT_EQ(Buf(out.begin(), out.end() - 1), ref) << len;
        EXPECT_EQ(out.back(), 0xa5);
        // The register ends as the last ciphertext block, even when that block was padded.
        EXPECT_EQ(iv, Buf(ref.end() - 8, ref.end()));

        // Decryption with the data's count or the whole-block count gives the
        // data followed by the zero padding, and the same final register.
        for (int32_t dlen : {len, whole}) {
            // Decryption writes whole blocks even when told the data's count: for 13 bytes it
            // fills 16, so dec needs the padded size.
            Buf dec(padded.size()), div = iv0;
            GOST_cbcdecrypt(ref.data(), dec.data(), dlen, div.data(),
                            key.data());
            EXPECT_EQ(dec, padded) << len << "/" << dlen;
            EXPECT_EQ(div, iv);
        }
    }
}

TEST(Cbc, SplitAtMultiplesOfEightMatchesOneCall) {
    Bytes rnd(4);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(8 * 40);
    Buf one(data.size()), iv_one = iv0;
    GOST_cbcencrypt(data.data(), one.data(), int32_t(data.size()),
                    iv_one.data(), key.data());
    for (int trial = 0; trial < 20; ++trial) {
        Buf enc(data.size()), dec(data.size()), iv = iv0, div = iv0;
        size_t at = 0;
        while (at < data.size()) {
            // Each piece is a multiple of 8, and so is the rest of the 320 bytes, so no call pads
            // in mid-stream. A piece of 0 leaves the position alone and the loop draws again.
            const size_t n =
                std::min<size_t>(8 * rnd.below(6), data.size() - at);
            GOST_cbcencrypt(data.data() + at, enc.data() + at, int32_t(n),
                            iv.data(), key.data());
            GOST_cbcdecrypt(enc.data() + at, dec.data() + at, int32_t(n),
                            div.data(), key.data());
            at += n;
        }
        ASSERT_EQ(enc, one);
        ASSERT_EQ(iv, iv_one);
        ASSERT_EQ(dec, data);
        // Decryption also leaves the last ciphertext block in its register, not the last
        // plaintext, so both directions end on the same value.
        ASSERT_EQ(div, iv_one);
    }
}

TEST(Cbc, InPlaceMatchesSeparateBuffers) {
    Bytes rnd(5);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(64);
    Buf sep(64), iv1 = iv0, x = data, iv2 = iv0;
    GOST_cbcencrypt(data.data(), sep.data(), 64, iv1.data(), key.data());
    GOST_cbcencrypt(x.data(), x.data(), 64, iv2.data(), key.data());
    EXPECT_EQ(x, sep);
    EXPECT_EQ(iv1, iv2);
    Buf iv3 = iv0;
    // In place, each ciphertext block is overwritten by its plaintext although the next block
    // still needs it for chaining, so the function has to keep a copy of it first.
    GOST_cbcdecrypt(x.data(), x.data(), 64, iv3.data(), key.data());
    EXPECT_EQ(x, data);
    EXPECT_EQ(iv3, iv1);
}

} // namespace
