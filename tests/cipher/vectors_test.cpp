// Fixed vectors for every mode and the hash, computed once with libgcrypt
// (OFB as the counter step over its single-block ECB), so that the modes
// are checked against an independent implementation on any machine, with
// or without it. Keys, vectors and data are simple patterns and short texts;
// each case also runs backwards where the mode has a decryption.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::from_hex;

// Bytes 00 01 .. 1f; i * 37 + 11; all ones.
constexpr const char *kKey1 =
    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
// Values wrap modulo 256: the eighth byte is 7 * 37 + 11 = 270, stored as 0e.
constexpr const char *kKey2 =
    "0b30557a9fc4e90e33587da2c7ec11365b80a5caef14395e83a8cdf2173c6186";
constexpr const char *kKey3 =
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";
// "Velmoran"; i * 29 + 3.
constexpr const char *kIv1 = "56656c6d6f72616e";
constexpr const char *kIv2 = "03203d5a7794b1ce";

// All fields are hex strings decoded by from_hex; plain and cipher are one 8-byte block each.
struct BlockCase {
    const char *key, *plain, *cipher;
};

// Shared by the CBC, CFB and OFB tests. cipher is as long as plain except in CBC, where it is
// rounded up to whole blocks.
struct ModeCase {
    const char *key, *iv, *plain, *cipher;
};

// The tag is given at its full 8 bytes. There is no IV field because GOST_mac takes none.
struct MacCase {
    const char *key, *data, *mac;
};

struct HashCase {
    const char *data, *digest;
};

TEST(Vectors, SingleBlocks) {
    const BlockCase cases[] = {
        {kKey1, "0001020304050607", "d48f98745d38b9d2"},
        {kKey2, "3820627974657321", "6f08f1b2b5fc505d"}, // "8 bytes!"
        {kKey3, "0000000000000000", "6dadaa13cfc25790"},
    };
    for (const BlockCase &c : cases) {
        const Buf key = from_hex(c.key), plain = from_hex(c.plain),
                  cipher = from_hex(c.cipher);
        Buf out(8);
        GOST_blockencrypt(plain.data(), out.data(), key.data());
        EXPECT_EQ(out, cipher) << c.plain;
        // Decryption starts from the expected ciphertext rather than from out, so a wrong
        // encryption does not also upset this check.
        GOST_blockdecrypt(cipher.data(), out.data(), key.data());
        EXPECT_EQ(out, plain) << c.cipher;
    }
}

TEST(Vectors, Cbc) {
    const ModeCase cases[] = {
        {kKey1, kIv1, "0104070a0d101316191c1f2225282b2e",
         "80490f9e9fe75642e613deceb92d5e9e"},
        // "Attack at dawn!!"
        {kKey2, kIv2, "41747461636b206174206461776e2121",
         "5db06f438e42e00f16979ddaad31ffa7"},
        {kKey2, kIv1, "050c131a21282f363d444b525960676e757c838a91989fa6",
         "beae0053febf399ea059b7d85e1e816e99ec27c925cbd80f"},
        // "Attack at dawn": the last block zero-padded.
        {kKey1, kIv2, "41747461636b206174206461776e",
         "753cea92d6feb7578a0201e9d8767764"},
    };
    for (const ModeCase &c : cases) {
        const Buf key = from_hex(c.key), iv = from_hex(c.iv),
                  plain = from_hex(c.plain), cipher = from_hex(c.cipher);
        // The register must end as the last ciphertext block in both directions, which is what
        // lets a caller continue the chain in a further call.
        const Buf last(cipher.end() - 8, cipher.end());
        // The buffer takes its size from the ciphertext because encryption writes whole blocks: 14
        // bytes of text need 16 bytes of output.
        Buf out(cipher.size()), reg = iv;
        // The true plaintext length is passed, 14 in the last case, so the zero padding is left to
        // the library.
        GOST_cbcencrypt(plain.data(), out.data(), int32_t(plain.size()),
                        reg.data(), key.data());
        EXPECT_EQ(out, cipher) << c.plain;
        EXPECT_EQ(reg, last) << c.plain;

        // Padding is not removed on decryption: the 14-byte text comes back as 16 bytes, the last
        // two zero.
        Buf padded = plain;
        padded.resize(cipher.size(), 0);
        // Encryption has overwritten the register, so decryption needs the original IV again.
        reg = iv;
        GOST_cbcdecrypt(cipher.data(), out.data(), int32_t(cipher.size()),
                        reg.data(), key.data());
        EXPECT_EQ(out, padded) << c.cipher;
        EXPECT_EQ(reg, last) << c.cipher;
    }
}

TEST(Vectors, Cfb) {
    // Lengths of 5, 14 and 23 bytes end inside the first, second and third block, so partial
    // blocks are covered at each stage.
    const ModeCase cases[] = {
        {kKey1, kIv1, "0104070a0d", "f2b7dce046"},
        // "Attack at dawn"
        {kKey2, kIv2, "41747461636b206174206461776e",
         "b18dad793b2e4f8da8ea65adf794"},
        {kKey3, kIv1, "050c131a21282f363d444b525960676e757c838a91989f",
         "59680a67f42fcf34f7f5f89ee2faf6293dd692c9581449"},
    };
    for (const ModeCase &c : cases) {
        const Buf key = from_hex(c.key), iv = from_hex(c.iv),
                  plain = from_hex(c.plain), cipher = from_hex(c.cipher);
        // A stream mode adds no padding, so the output has exactly the length of the input.
        Buf out(plain.size()), reg = iv;
        int32_t offset = 0;
        GOST_cfbencrypt(plain.data(), out.data(), uint32_t(plain.size()),
                        reg.data(), &offset, key.data());
        EXPECT_EQ(out, cipher) << c.plain;
        // Register and offset go back together. After the 5-byte case the offset is 5, and keeping
        // it would start decryption in the middle of a gamma block.
        reg = iv;
        offset = 0;
        GOST_cfbdecrypt(cipher.data(), out.data(), uint32_t(cipher.size()),
                        reg.data(), &offset, key.data());
        EXPECT_EQ(out, plain) << c.cipher;
    }
}

TEST(Vectors, Ofb) {
    // Lengths are 7, 14 and 24 bytes: short of one block, inside the second, and exactly three
    // blocks.
    const ModeCase cases[] = {
        {kKey1, kIv1, "0104070a0d1013", "16cc81d83dfc85"},
        // "Attack at dawn"
        {kKey2, kIv2, "41747461636b206174206461776e",
         "0c19deb875f0ab8d6c447f33dd6e"},
        {kKey3, kIv1, "050c131a21282f363d444b525960676e757c838a91989fa6",
         "077d27c1f37f40ffbeda1f7bb9b0a9351832695e97fdb6ff"},
    };
    for (const ModeCase &c : cases) {
        const Buf key = from_hex(c.key), iv = from_hex(c.iv),
                  plain = from_hex(c.plain), cipher = from_hex(c.cipher);
        Buf out(plain.size()), reg = iv;
        int32_t offset = 0;
        // The whole text goes through in one call. Splitting it at a block boundary would change
        // the gamma and no longer match the vector.
        GOST_ofbencrypt(plain.data(), out.data(), uint32_t(plain.size()),
                        reg.data(), &offset, key.data());
        EXPECT_EQ(out, cipher) << c.plain;
        // The register now holds the last counter instead of the IV; decryption has to rebuild the
        // same counter sequence from the start.
        reg = iv;
        offset = 0;
        GOST_ofbdecrypt(cipher.data(), out.data(), uint32_t(cipher.size()),
                        reg.data(), &offset, key.data());
        EXPECT_EQ(out, plain) << c.cipher;
    }
}

// Messages longer than one block, where libgcrypt's imitovstavka and the
// library's MAC are the same function.
TEST(Vectors, Mac) {
    // The messages have 9, 16 and 40 bytes, so the first ends in a partial block. Adjacent string
    // literals are joined before from_hex sees them, so the break inside the byte ac in the last
    // one does no harm.
    const MacCase cases[] = {
        {kKey1, "000102030405060708", "c8a253c7adbc1a05"},
        // "Attack at dawn!!"
        {kKey2, "41747461636b206174206461776e2121", "c50bcaa618dd6d65"},
        {kKey3,
         "02070c11161b20252a2f34393e43484d52575c61666b70757a7f84898e93989da2a7a"
         "cb1b6bbc0c5",
         "3b67246a4298d415"},
    };
    for (const MacCase &c : cases) {
        const Buf key = from_hex(c.key), data = from_hex(c.data);
        Buf mac(8);
        GOST_mac(data.data(), int32_t(data.size()), mac.data(), key.data());
        EXPECT_EQ(mac, from_hex(c.mac)) << c.data;
    }
}

// One block exactly, a text of two blocks, and 100 bytes (i * 13 + 7).
TEST(Vectors, Hash) {
    // Lengths are 32, 58 and 100 bytes. With 32-byte blocks the last two leave 26 and 4 bytes
    // over, so a partial final block is tested at two sizes.
    const HashCase cases[] = {
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "7622bcefeede0e01cfc973cedb090760c62047a0faaca66f837bd856f41c0c4b"},
        // "Attack at dawn, or shortly after it, if the weather holds."
        {"41747461636b206174206461776e2c206f722073686f72746c792061667465722069"
         "742c20696620746865207765617468657220686f6c64732e",
         "180ff24b18f0c1bdc68c54aff8e2eb00cc192778f5fb2540d0fcbb3da44b54c3"},
        {"0714212e3b4855626f7c8996a3b0bdcad7e4f1fe0b1825323f4c596673808d9aa7b4"
         "c1cedbe8f5020f1c293643505d6a7784919eabb8c5d2dfecf90613202d3a4754616e"
         "7b8895a2afbcc9d6e3f0fd0a1724313e4b5865727f8c99a6b3c0cddae7f4010e",
         "ffe8f08288e1ade8a3902f3d57e7fd97c96c414dd80227ffa4b7b072afbcb555"},
    };
    for (const HashCase &c : cases) {
        const Buf data = from_hex(c.data);
        // A zeroed context is the starting state, with no separate init call. Each case declares
        // its own, since updates accumulate in it.
        GOST_hashcontext ctx{};
        GOST_hashupdate(data.data(), int32_t(data.size()), &ctx);
        Buf digest(32);
        // The final call completes the hash and writes 32 bytes, so the digest buffer must have
        // that size beforehand.
        GOST_hashfinal(digest.data(), &ctx);
        EXPECT_EQ(digest, from_hex(c.digest)) << data.size();
    }
}

} // namespace
