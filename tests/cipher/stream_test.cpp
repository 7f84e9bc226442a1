// CFB and OFB byte streams: splitting, offsets, in-place use, the OFB gamma
// and its mid-block continuation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;

using StreamFn = void (*)(const void *, void *, uint32_t, void *, int32_t *,
                          const void *);

// Stream state that the caller keeps between calls. Stream{iv0} starts at offset 0; each test run
// needs its own copy because the functions overwrite both fields.
struct Stream {
    Buf iv;
    // Position within the current gamma block, 0 at a block boundary; 13 bytes from a fresh start
    // leave 5.
    int32_t offset = 0;
};

// Runs fn over data in calls of the given sizes, then one call for the rest
// (if any is left, or if no sizes are given); s carries register and offset.
Buf run_split(StreamFn fn, const Buf &data, const std::vector<size_t> &pieces,
              Stream &s, const Buf &key) {
    Buf out(data.size());
    size_t at = 0;
    // Each call continues where the last one stopped, in the data as well as in the register and
    // offset.
    auto call = [&](size_t n) {
        fn(data.data() + at, out.data() + at, uint32_t(n), s.iv.data(),
           &s.offset, key.data());
        at += n;
    };
    // Sizes are cut to what is left, so a list may overshoot: 10 bytes with a piece of 15 make one
    // call of 10. Pieces past the end become calls of length zero.
    for (size_t n : pieces)
        call(std::min(n, data.size() - at));
    // An empty list makes exactly one call even for empty data. The distinction matters for OFB,
    // where a call of length zero still changes the register.
    if (at < data.size() || pieces.empty())
        call(data.size() - at);
    return out;
}

// The sizes add up to at least total, and the last may exceed it, which run_split trims. Zeros
// stay in the list as empty calls; a total of zero gives an empty list.
std::vector<size_t> random_pieces(Bytes &rnd, size_t total) {
    std::vector<size_t> p;
    for (size_t sum = 0; sum < total;) {
        const size_t n = rnd.below(20);
        p.push_back(n);
        sum += n;
    }
    return p;
}

TEST(Cfb, LengthZeroLeavesEverythingAsItIs) {
    const unsigned char key[32] = {9};
    unsigned char iv[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[1] = {0x5a};
    // A block boundary, a middle position and the last byte of a block: none may trigger a fresh
    // gamma block when there is nothing to process.
    for (int32_t start : {0, 3, 7}) {
        int32_t offset = start;
        GOST_cfbencrypt(nullptr, out, 0, iv, &offset, key);
        GOST_cfbdecrypt(nullptr, out, 0, iv, &offset, key);
        EXPECT_EQ(offset, start);
        EXPECT_EQ(iv[0], 1);
        EXPECT_EQ(iv[7], 8);
        EXPECT_EQ(out[0], 0x5a);
    }
}

TEST(Cfb, FirstGammaIsEncryptedIvAndRegisterHoldsCiphertext) {
    Bytes rnd(10);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(16);
    Buf gamma(8), iv = iv0, out(16);
    int32_t offset = 0;
    // The expected gamma comes from the single-block function, which ties the stream mode to the
    // block cipher without a second CFB implementation.
    GOST_blockencrypt(iv0.data(), gamma.data(), key.data());
    GOST_cfbencrypt(data.data(), out.data(), 16, iv.data(), &offset,
                    key.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], data[i] ^ gamma[i]);
    // Second gamma block: the encryption of the first ciphertext block.
    GOST_blockencrypt(out.data(), gamma.data(), key.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[8 + i], data[8 + i] ^ gamma[i]);
    // After 16 bytes the register holds the second ciphertext block, ready to be encrypted for a
    // third gamma block that has not been made yet.
    EXPECT_EQ(iv, Buf(out.begin() + 8, out.end()));
    EXPECT_EQ(offset, 0);
}

TEST(Cfb, AnySplitMatchesOneCallAndDecryptsInOtherPieces) {
    Bytes rnd(11);
    for (int trial = 0; trial < 50; ++trial) {
        const Buf key = rnd(32), iv0 = rnd(8);
        const Buf data = rnd(1 + rnd.below(120));
        Stream whole{iv0};
        const Buf one = run_split(GOST_cfbencrypt, data, {}, whole, key);
        EXPECT_EQ(whole.offset, int32_t(data.size() % 8));

        Stream split{iv0};
        const Buf enc = run_split(GOST_cfbencrypt, data,
                                  random_pieces(rnd, data.size()), split, key);
        ASSERT_EQ(enc, one);
        ASSERT_EQ(split.iv, whole.iv);
        ASSERT_EQ(split.offset, whole.offset);

        // Decryption draws its own pieces, so its calls need not line up with those of encryption.
        // Both directions feed ciphertext into the register and therefore end in the same state.
        Stream d{iv0};
        const Buf dec = run_split(GOST_cfbdecrypt, enc,
                                  random_pieces(rnd, data.size()), d, key);
        ASSERT_EQ(dec, data);
        ASSERT_EQ(d.iv, whole.iv);
        ASSERT_EQ(d.offset, whole.offset);
    }
}

TEST(Cfb, FixedPiecesAndOffsets) {
    Bytes rnd(12);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(40);
    Stream whole{iv0};
    const Buf one = run_split(GOST_cfbencrypt, data, {}, whole, key);
    EXPECT_EQ(whole.offset, 0); // 40 bytes are five whole blocks
    Stream split{iv0};
    // The pieces sum to 32 and end at bytes 1, 8, 17, 19 and 32, mixing mid-block and boundary
    // stops; run_split adds a final call for the remaining 8.
    EXPECT_EQ(run_split(GOST_cfbencrypt, data, {1, 7, 9, 2, 13}, split, key),
              one);
    Stream thirteen{iv0};
    run_split(GOST_cfbencrypt, Buf(13), {}, thirteen, key);
    EXPECT_EQ(thirteen.offset, 5);
}

TEST(Cfb, InPlaceMatchesSeparateBuffers) {
    Bytes rnd(13);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(29);
    Stream a{iv0}, b{iv0};
    const Buf sep = run_split(GOST_cfbencrypt, data, {}, a, key);
    Buf x = data;
    GOST_cfbencrypt(x.data(), x.data(), 29, b.iv.data(), &b.offset, key.data());
    EXPECT_EQ(x, sep);
    EXPECT_EQ(a.iv, b.iv);
    Stream c{iv0};
    // x now holds ciphertext. In-place decryption must keep each ciphertext byte for the register
    // before the plaintext overwrites it.
    GOST_cfbdecrypt(x.data(), x.data(), 29, c.iv.data(), &c.offset, key.data());
    EXPECT_EQ(x, data);
}

TEST(Ofb, LengthZeroReencryptsRegisterAndKeepsOffset) {
    Bytes rnd(20);
    const Buf key = rnd(32), iv0 = rnd(8);
    Buf iv = iv0, expect(8);
    GOST_blockencrypt(iv0.data(), expect.data(), key.data());
    // A nonzero offset shows that the register is encrypted even in mid-block and that the
    // position is not reset.
    int32_t offset = 5;
    GOST_ofbencrypt(nullptr, nullptr, 0, iv.data(), &offset, key.data());
    EXPECT_EQ(iv, expect);
    EXPECT_EQ(offset, 5);
}

// The counter step as defined: end-around carry on both words.
uint32_t add_end_around(uint32_t x, uint32_t c) {
    // The 64-bit sum keeps the carry: 0xffffffff + 0x01010101 is 0x101010100, which gives
    // 0x01010101. Adding the 1 cannot overflow, since after a carry the low half is at most
    // 0xfffffffe.
    const uint64_t s = uint64_t(x) + c;
    return s >> 32 ? uint32_t(s) + 1 : uint32_t(s);
}

TEST(Ofb, GammaIsEncryptedSteppedCounter) {
    Bytes rnd(21);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(24);
    Buf iv = iv0, out(24);
    int32_t offset = 0;
    GOST_ofbencrypt(data.data(), out.data(), 24, iv.data(), &offset,
                    key.data());

    Buf counter(8), gamma(8);
    // The counter starts as the encrypted IV, not the IV itself, and is stepped before its first
    // use.
    GOST_blockencrypt(iv0.data(), counter.data(), key.data());
    for (int block = 0; block < 3; ++block) {
        uint32_t w0, w1;
        std::memcpy(&w0, counter.data(), 4);
        std::memcpy(&w1, counter.data() + 4, 4);
        w0 = add_end_around(w0, 0x01010101u);
        w1 = add_end_around(w1, 0x01010104u);
        // Both stepped words go back into the counter before it is encrypted, and the counter is
        // kept apart from the gamma because the next step builds on it.
        std::memcpy(counter.data(), &w0, 4);
        std::memcpy(counter.data() + 4, &w1, 4);
        GOST_blockencrypt(counter.data(), gamma.data(), key.data());
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(out[8 * block + i], data[8 * block + i] ^ gamma[i]);
    }
    EXPECT_EQ(iv, counter); // the counter of the last gamma block
    EXPECT_EQ(offset, 0);
}

TEST(Ofb, DecryptWithTheSameSplitsRestoresData) {
    // Gamma is XORed in both directions, so one function serves both, and later tests need only
    // cover one name.
    EXPECT_EQ(&GOST_ofbdecrypt, &GOST_ofbencrypt);
    Bytes rnd(22);
    for (int trial = 0; trial < 50; ++trial) {
        const Buf key = rnd(32), iv0 = rnd(8), data = rnd(1 + rnd.below(100));
        // One list serves both directions. A call also encrypts the register, so different splits
        // would produce different gamma and the data would not come back.
        const auto pieces = random_pieces(rnd, data.size());
        Stream e{iv0}, d{iv0};
        const Buf enc = run_split(GOST_ofbencrypt, data, pieces, e, key);
        const Buf dec = run_split(GOST_ofbdecrypt, enc, pieces, d, key);
        ASSERT_EQ(dec, data);
        ASSERT_EQ(d.iv, e.iv);
        ASSERT_EQ(d.offset, int32_t(data.size() % 8));
    }
}

TEST(Ofb, GammaDependsOnSplitsAtBlockBoundaries) {
    Bytes rnd(23);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(24);
    Stream one{iv0}, two{iv0};
    const Buf a = run_split(GOST_ofbencrypt, data, {}, one, key);
    // The second call begins at a block boundary and encrypts the register again before stepping
    // it. The first 16 bytes agree with the single call and the last 8 do not.
    const Buf b = run_split(GOST_ofbencrypt, data, {16, 8}, two, key);
    EXPECT_EQ(Buf(a.begin(), a.begin() + 16), Buf(b.begin(), b.begin() + 16));
    EXPECT_NE(Buf(a.begin() + 16, a.end()), Buf(b.begin() + 16, b.end()));
}

TEST(Ofb, MidBlockCallCarriesOnWithTheUnusedGamma) {
    Bytes rnd(24);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(16);
    Stream one{iv0};
    const Buf whole = run_split(GOST_ofbencrypt, data, {}, one, key);
    // Only the first block is compared: the second call uses up the 8 - first gamma bytes left
    // over, but past the boundary the streams need not agree.
    for (size_t first = 1; first < 8; ++first) {
        Stream s{iv0};
        const Buf split = run_split(GOST_ofbencrypt, data, {first}, s, key);
        // Up to the block boundary the split stream is the unsplit stream.
        EXPECT_EQ(Buf(split.begin(), split.begin() + 8),
                  Buf(whole.begin(), whole.begin() + 8))
            << first;
    }
}

TEST(Streams, OffsetOutsideZeroToSevenIsTakenModuloEight) {
    Bytes rnd(25);
    const Buf key = rnd(32), iv0 = rnd(8), data = rnd(11);
    for (StreamFn fn : {StreamFn(GOST_cfbencrypt), StreamFn(GOST_cfbdecrypt),
                        StreamFn(GOST_ofbencrypt)}) {
        // All four values are 1 modulo 8, for example -7 = -8 + 1 and 8001 = 8 * 1000 + 1. The C++
        // remainder of -7 by 8 is -7, which would index before the register.
        for (int32_t bad : {9, -7, 1 + 8 * 1000, INT32_MIN + 1}) {
            // odd supplies only the offset; its register is the one inside the guarded buffer.
            // Starting at 1, eleven bytes lead to 12, so both offsets end at 4.
            Stream ref{iv0, 1}, odd{iv0, bad};
            // Guard bytes around the register catch any stray index.
            Buf guarded(24, 0xee);
            std::memcpy(guarded.data() + 8, iv0.data(), 8);
            Buf out_ref(11), out(11);
            fn(data.data(), out_ref.data(), 11, ref.iv.data(), &ref.offset,
               key.data());
            fn(data.data(), out.data(), 11, guarded.data() + 8, &odd.offset,
               key.data());
            EXPECT_EQ(out, out_ref) << bad;
            EXPECT_EQ(odd.offset, ref.offset) << bad;
            EXPECT_EQ(Buf(guarded.begin() + 8, guarded.begin() + 16), ref.iv);
            EXPECT_EQ(Buf(guarded.begin(), guarded.begin() + 8), Buf(8, 0xee));
            EXPECT_EQ(Buf(guarded.begin() + 16, guarded.end()), Buf(8, 0xee));
        }
    }
}

} // namespace
