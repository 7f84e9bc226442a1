// Key meshing in the counter mode and the IMIT against the OpenSSL GOST
// engine, whose gost89-cnt and gost-mac run CryptoPro-A with meshing, over
// messages that cross several meshings, split into calls at random points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "openssl_engine.hpp"
#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::hex;

using velmoran_test::EngineOracle;

// The CryptoPro-A set is looked up by name, because the gost89-cnt and gost-mac runs below use
// that set and a different one would change the bytes compared.
const velmoran_sbox *cryptopro_a() {
    return velmoran_sbox_find("id-Gost28147-89-CryptoPro-A-ParamSet");
}

TEST_F(EngineOracle, CounterModeWithMeshingMatchesGost89Cnt) {
    Bytes rnd(1500);
    // Meshing changes the key after 1024 bytes, so 1024 ends exactly on that boundary, 1031 goes 7
    // bytes past it, and 5000 crosses four boundaries (1024, 2048, 3072 and 4096).
    for (std::size_t len : {1u, 1024u, 1031u, 2049u, 3000u, 5000u}) {
        const Buf key = rnd(32), iv = rnd(8), data = rnd(len);
        const Buf want = run("enc -engine gost -gost89-cnt -K " + hex(key) +
                                 " -iv " + hex(iv),
                             data, true);
        velmoran_cipher c;
        ASSERT_EQ(velmoran_cipher_init(&c, cryptopro_a(), key.data(), iv.data(),
                                       VELMORAN_KEY_MESHING),
                  0);
        Buf got = data;
        for (std::size_t at = 0; at < len;) {
            // A draw of 0 makes a zero-length call, which has to succeed and leave the stream
            // where it was; the loop then draws again.
            const std::size_t n =
                std::min<std::size_t>(rnd.below(700), len - at);
            // The call works in place, so bytes before `at` are already ciphertext and the rest is
            // still plaintext. The context has to carry the counter, unused gamma and meshing
            // position from one piece to the next.
            ASSERT_EQ(
                velmoran_cnt_crypt(&c, got.data() + at, got.data() + at, n), 0);
            at += n;
        }
        EXPECT_EQ(got, want) << len << " bytes";
    }
}

// A counter whose second word steps to 0xffffffff, which the modulo
// 2^32 - 1 addition keeps as it is: the IV is chosen so that its
// encryption is such a counter.
TEST_F(EngineOracle, CounterSecondWordMayBeAllOnes) {
    Bytes rnd(1502);
    const Buf key = rnd(32);
    // Read as little-endian words this is 0x04030201 and 0xfefefefb. The counter step adds
    // 0x01010104 to the second word, and 0xfefefefb + 0x01010104 = 0xffffffff, so the first step
    // already reaches the value under test.
    const unsigned char start[8] = {1, 2, 3, 4, 0xfb, 0xfe, 0xfe, 0xfe};
    velmoran_cipher c;
    Buf iv(8), got(16, 0);
    ASSERT_EQ(velmoran_cipher_init(&c, cryptopro_a(), key.data(), nullptr, 0),
              0);
    // Counter mode encrypts the IV to get its starting counter, so decrypting `start` under the
    // same key yields the IV that leads back to it.
    ASSERT_EQ(velmoran_ecb_decrypt(&c, start, iv.data(), 8), 0);
    ASSERT_EQ(velmoran_cipher_init(&c, cryptopro_a(), key.data(), iv.data(), 0),
              0);
    // Encrypting zeros exposes the gamma itself. The first block tells 0xffffffff from 0; the
    // second cannot, since both step on to 0x01010104.
    ASSERT_EQ(velmoran_cnt_crypt(&c, got.data(), got.data(), got.size()), 0);
    EXPECT_EQ(got, run("enc -engine gost -gost89-cnt -K " + hex(key) + " -iv " +
                           hex(iv),
                       Buf(16, 0), true));
}

TEST_F(EngineOracle, ImitWithMeshingMatchesGostMac) {
    Bytes rnd(1501);
    for (std::size_t len : {16u, 1024u, 1032u, 2050u, 5000u})
        for (std::size_t maclen : {4u, 8u}) {
            const Buf key = rnd(32), data = rnd(len);
            const Buf text = run(
                "dgst -engine gost -mac gost-mac -macopt hexkey:" + hex(key) +
                    " -macopt size:" + std::to_string(maclen),
                data, false);
            // "GOST-MAC-gost-mac(<file>)= <hex>"
            const std::string line(text.begin(), text.end());
            velmoran_imit m;
            ASSERT_EQ(velmoran_imit_init(&m, cryptopro_a(), key.data(), nullptr,
                                         VELMORAN_KEY_MESHING),
                      0);
            for (std::size_t at = 0; at < len;) {
                // Pieces of 0 to 299 bytes seldom end on an 8-byte block, so the context must hold
                // a partial block between calls.
                const std::size_t n =
                    std::min<std::size_t>(rnd.below(300), len - at);
                velmoran_imit_update(&m, data.data() + at, n);
                at += n;
            }
            Buf mac(maclen);
            ASSERT_EQ(velmoran_imit_final(&m, mac.data(), maclen), 0);
            // Taking exactly 2 * maclen digits after "= " drops the file label and the line end: a
            // 4-byte MAC is 8 digits.
            EXPECT_EQ(line.substr(line.find("= ") + 2, 2 * maclen), hex(mac))
                << len << " bytes";
        }
}

} // namespace
