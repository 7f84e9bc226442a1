// Differential tests against independent implementations: libgcrypt for
// ECB, CBC, CFB, the MAC and the hash, and nettle's gosthash94. Inputs are
// drawn from a fixed seed.
#include <gtest/gtest.h>

#include <gcrypt.h>
#include <nettle/gosthash94.h>

#include <vector>

#include "gcrypt_oracle.hpp"
#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;

class Oracle : public ::testing::Test {
  protected:
    // libgcrypt must have its version check called before other use, as that call also initialises
    // the library. Every test using gcrypt here therefore belongs to this fixture, whose suite
    // set-up runs once before the first of them.
    static void SetUpTestSuite() { ASSERT_TRUE(gcry_check_version(nullptr)); }
};

// gcrypt's GOST 28147-89 cipher with its default S-box (the GOST R
// 34.11-94 test set, as here).
Buf gcry_cipher(int mode, const Buf &key, const Buf &iv, const Buf &in,
                bool decrypt) {
    return velmoran_test::gcry_cipher(GCRY_CIPHER_GOST28147, mode, nullptr, key,
                                      iv, in, decrypt);
}

TEST_F(Oracle, SingleBlocksMatchGcryptEcb) {
    Bytes rnd(100);
    for (int trial = 0; trial < 100; ++trial) {
        const Buf key = rnd(32), block = rnd(8);
        Buf enc(8), dec(8);
        GOST_blockencrypt(block.data(), enc.data(), key.data());
        // The random block itself is decrypted, not the ciphertext just made. Each direction is
        // compared with gcrypt on its own, so two errors that cancel in a round trip still show.
        GOST_blockdecrypt(block.data(), dec.data(), key.data());
        ASSERT_EQ(enc,
                  gcry_cipher(GCRY_CIPHER_MODE_ECB, key, {}, block, false));
        ASSERT_EQ(dec, gcry_cipher(GCRY_CIPHER_MODE_ECB, key, {}, block, true));
    }
}

TEST_F(Oracle, CbcMatchesGcryptOnWholeBlocks) {
    Bytes rnd(101);
    for (int trial = 0; trial < 50; ++trial) {
        // The factor 8 keeps the length a whole number of blocks, and the added 1 keeps it from
        // being zero.
        const Buf key = rnd(32), iv = rnd(8),
                  data = rnd(8 * (1 + rnd.below(40)));
        const auto len = static_cast<int32_t>(data.size());
        // The mode calls get a working copy of the IV. The original must stay unchanged, because
        // gcrypt needs it for both comparisons and the decryption starts from it again.
        Buf enc(data.size()), dec(data.size()), reg = iv;
        GOST_cbcencrypt(data.data(), enc.data(), len, reg.data(), key.data());
        ASSERT_EQ(enc, gcry_cipher(GCRY_CIPHER_MODE_CBC, key, iv, data, false));
        reg = iv;
        GOST_cbcdecrypt(data.data(), dec.data(), len, reg.data(), key.data());
        ASSERT_EQ(dec, gcry_cipher(GCRY_CIPHER_MODE_CBC, key, iv, data, true));
    }
}

TEST_F(Oracle, CfbMatchesGcryptAtAnyLength) {
    Bytes rnd(102);
    for (int trial = 0; trial < 50; ++trial) {
        const Buf key = rnd(32), iv = rnd(8), data = rnd(1 + rnd.below(300));
        Buf enc(data.size()), dec(data.size()), reg = iv;
        // The offset is the position inside the current 8-byte block, and it is zero at the start
        // of a message. A length such as 13 stops inside a block, so the offset has to be reset
        // together with the register before the decryption.
        int32_t offset = 0;
        GOST_cfbencrypt(data.data(), enc.data(), uint32_t(data.size()),
                        reg.data(), &offset, key.data());
        ASSERT_EQ(enc, gcry_cipher(GCRY_CIPHER_MODE_CFB, key, iv, data, false));
        reg = iv;
        offset = 0;
        GOST_cfbdecrypt(data.data(), dec.data(), uint32_t(data.size()),
                        reg.data(), &offset, key.data());
        ASSERT_EQ(dec, gcry_cipher(GCRY_CIPHER_MODE_CFB, key, iv, data, true));
    }
}

TEST_F(Oracle, MacMatchesGcryptImitOnMessagesLongerThanOneBlock) {
    Bytes rnd(103);
    for (int trial = 0; trial < 50; ++trial) {
        // gcrypt pads a one-block message with a zero block; past one block
        // both agree.
        const Buf key = rnd(32), data = rnd(9 + rnd.below(300));
        gcry_mac_hd_t h;
        // The MAC's S-box is chosen by its identifier, the same one that the standard-argument
        // tests equate with the library's built-in set. Under another set the codes would differ
        // for every message.
        ASSERT_EQ(gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr), 0u);
        ASSERT_EQ(gcry_mac_ctl(h, GCRYCTL_SET_SBOX,
                               const_cast<char *>("1.2.643.2.2.30.0"), 0),
                  0u);
        ASSERT_EQ(gcry_mac_setkey(h, key.data(), key.size()), 0u);
        ASSERT_EQ(gcry_mac_write(h, data.data(), data.size()), 0u);
        Buf theirs(8);
        // The size goes both ways: the buffer's capacity on entry, the bytes written on return.
        // The check for 8 below shows that the full code was delivered, not a shortened one.
        size_t n = theirs.size();
        ASSERT_EQ(gcry_mac_read(h, theirs.data(), &n), 0u);
        gcry_mac_close(h);
        ASSERT_EQ(n, 8u);

        Buf ours(8);
        GOST_mac(data.data(), int32_t(data.size()), ours.data(), key.data());
        ASSERT_EQ(ours, theirs) << data.size();
    }
}

TEST_F(Oracle, HashMatchesGcryptAndNettle) {
    Bytes rnd(104);
    for (int trial = 0; trial < 60; ++trial) {
        // The first 40 trials use their own number as the length, 0 to 39. That covers the empty
        // message and both sides of the 32-byte block boundary, before the random lengths take
        // over.
        const Buf data = rnd(trial < 40 ? size_t(trial) : rnd.below(2000));
        GOST_hashcontext ctx{};
        GOST_hashupdate(data.data(), int32_t(data.size()), &ctx);
        Buf ours(32);
        GOST_hashfinal(ours.data(), &ctx);

        Buf gc(32);
        gcry_md_hash_buffer(GCRY_MD_GOSTR3411_94, gc.data(), data.data(),
                            data.size());
        ASSERT_EQ(ours, gc) << data.size();

        // Nettle is fed the same bytes as a second reference. Note that its calls take the length
        // before the data pointer.
        gosthash94_ctx nctx;
        gosthash94_init(&nctx);
        gosthash94_update(&nctx, data.size(), data.data());
        Buf nt(32);
        gosthash94_digest(&nctx, nt.size(), nt.data());
        ASSERT_EQ(ours, nt) << data.size();
    }
}

} // namespace
