// The Magma classes of velmoran.hpp against the C functions they wrap:
// the same bytes for each mode, the MACs' final() starting afresh and
// verify(), MGM over spans; refusals that leave everything untouched.
#include <velmoran.hpp>

#include "test_util.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velmoran_test::Bytes;
using Raw = std::vector<unsigned char>;
using Bytes8 = std::vector<std::byte>;

Bytes8 as_bytes(const Raw &v) {
    Bytes8 b(v.size());
    // An empty vector may return a null data(), and memcpy requires valid pointers even for a size
    // of 0. The ECB rows below, which have no IV, reach this case.
    if (!v.empty())
        std::memcpy(b.data(), v.data(), v.size());
    return b;
}

// Copies as many bytes as the key type holds, so v must be at least that long; the callers pass 32
// bytes.
velmoran::Key key_from(const Raw &v) {
    velmoran::Key key;
    std::memcpy(key.bytes.data(), v.data(), key.bytes.size());
    return key;
}

using CMode = int(velmoran_magma *, const void *, void *, size_t);
using CppMode = bool (velmoran::Magma::*)(std::span<const std::byte>,
                                          std::span<std::byte>);

TEST(MagmaCppApi, ModesEqualTheCFunctions) {
    // Pairs a C function with the member function that must give the same bytes. The member
    // pointer lets one loop body drive every mode through (m.*k.cpp).
    struct Case {
        CMode *c;
        CppMode cpp;
        std::size_t ivlen;
        bool acpkm;
    };
    const Case cases[] = {
        {velmoran_magma_ecb_encrypt, &velmoran::Magma::ecb_encrypt, 0, false},
        {velmoran_magma_ecb_decrypt, &velmoran::Magma::ecb_decrypt, 0, false},
        {velmoran_magma_cbc_encrypt, &velmoran::Magma::cbc_encrypt, 24, false},
        {velmoran_magma_cbc_decrypt, &velmoran::Magma::cbc_decrypt, 8, false},
        {velmoran_magma_cfb_encrypt, &velmoran::Magma::cfb_encrypt, 16, false},
        {velmoran_magma_cfb_decrypt, &velmoran::Magma::cfb_decrypt, 64, false},
        {velmoran_magma_ofb_crypt, &velmoran::Magma::ofb_crypt, 16, false},
        {velmoran_magma_ctr_crypt, &velmoran::Magma::ctr_crypt, 4, false},
        {velmoran_magma_ctr_crypt, &velmoran::Magma::ctr_crypt, 4, true},
    };
    Bytes rnd(34122);
    for (const Case &k : cases) {
        // 2056 is 2 * 1024 + 8, a multiple of 8, so the same data suits the modes that take only
        // whole blocks.
        const Raw key = rnd(32), iv = rnd(k.ivlen), data = rnd(2056);
        velmoran_magma c;
        ASSERT_EQ(velmoran_magma_init(&c, key.data(), iv.data(), iv.size(),
                                      k.acpkm ? VELMORAN_ACPKM : 0),
                  0);
        Raw want(data.size());
        // The C side runs in one call while the class below gets 1024 and then 1032 bytes. Equal
        // output therefore also shows that the object carries its state from one call to the next;
        // both pieces are whole blocks, as ECB and CBC need.
        ASSERT_EQ(k.c(&c, data.data(), want.data(), data.size()), 0);
        velmoran::Magma m(key_from(key), as_bytes(iv), k.acpkm);
        ASSERT_TRUE(m.ok());
        Bytes8 in = as_bytes(data), out(in.size());
        ASSERT_TRUE(
            (m.*k.cpp)(std::span(in).first(1024), std::span(out).first(1024)));
        ASSERT_TRUE((m.*k.cpp)(std::span(in).subspan(1024),
                               std::span(out).subspan(1024)));
        EXPECT_EQ(out, as_bytes(want)) << k.ivlen;
        // A short out is refused.
        Bytes8 small(8, std::byte{7});
        // 2056 bytes do not fit into 8. The refusal must come before any output, because the bytes
        // that would fit must keep their value too.
        EXPECT_FALSE((m.*k.cpp)(in, small));
        EXPECT_EQ(small, Bytes8(8, std::byte{7}));
    }
    // Refused arguments: ok() says so and every mode refuses.
    const Bytes8 bad_iv(12);
    // 12 is not a multiple of the 8-byte block. The constructor reports this through ok() and does
    // not throw, so code that skips the check meets the refusal at the first mode call.
    velmoran::Magma bad(key_from(rnd(32)), bad_iv);
    EXPECT_FALSE(bad.ok());
    Bytes8 in(8), out(8);
    EXPECT_FALSE(bad.cbc_encrypt(in, out));
    // ACPKM goes with the 4-byte IV of CTR, so an 8-byte IV makes the pair invalid although each
    // value is accepted without the other.
    EXPECT_FALSE(velmoran::Magma(key_from(rnd(32)), Bytes8(8), true).ok());
    // One mode per object.
    velmoran::Magma ctr(key_from(rnd(32)), Bytes8(4));
    ASSERT_TRUE(ctr.ctr_crypt(in, out));
    EXPECT_FALSE(ctr.ecb_encrypt(in, out));
}

TEST(MagmaCppApi, MacsEqualTheCFunctionsAndVerify) {
    Bytes rnd(34131);
    const Raw key = rnd(32), data = rnd(77);
    unsigned char want_mac[8], want_cmac[8];
    velmoran_magma_mac m;
    velmoran_magma_mac_init(&m, key.data());
    velmoran_magma_mac_update(&m, data.data(), data.size());
    ASSERT_EQ(velmoran_magma_mac_final(&m, want_mac, 8), 0);
    velmoran_cmac cm;
    // Both sides must use the same substitution set: the C context takes the pointer found here,
    // the class takes the enumerator itself.
    const velmoran_sbox *a = velmoran::sbox(velmoran::SboxSet::CryptoProA);
    velmoran_cmac_init(&cm, a, key.data());
    velmoran_cmac_update(&cm, data.data(), data.size());
    ASSERT_EQ(velmoran_cmac_final(&cm, want_cmac, 8), 0);

    velmoran::MagmaMac mac(key_from(key));
    velmoran::Cmac cmac(key_from(key), velmoran::SboxSet::CryptoProA);
    const Bytes8 in = as_bytes(data);
    // The second pass gives the same MAC only if final() dropped the message and kept the key;
    // otherwise it would cover the data twice. The split at 30 falls inside a block (3 * 8 + 6),
    // so update() also has to hold a partial block between calls.
    for (int twice = 0; twice < 2; ++twice) { // final() starts afresh
        const auto got = mac.update(std::span(in).first(30))
                             .update(std::span(in).subspan(30))
                             .final();
        ASSERT_TRUE(got);
        EXPECT_EQ(std::memcmp(got->data(), want_mac, 8), 0);
        const auto got_cmac = cmac.update(in).final();
        ASSERT_TRUE(got_cmac);
        EXPECT_EQ(std::memcmp(got_cmac->data(), want_cmac, 8), 0);
    }
    const Bytes8 expected = as_bytes(Raw(want_mac, want_mac + 8));
    // verify() ends a message as final() does. The whole input is fed again for each check, and
    // the next line could not succeed if these bytes still counted.
    EXPECT_TRUE(mac.update(in).verify(expected));
    // A shorter tag is compared as a prefix, here the first 4 of 8 bytes.
    EXPECT_TRUE(mac.update(in).verify(std::span(expected).first(4)));
    Bytes8 wrong = expected;
    // Changes the last byte only, so a comparison that stopped early would miss it.
    wrong[7] ^= std::byte{1};
    EXPECT_FALSE(mac.update(in).verify(wrong));
    // An empty tag has to be refused explicitly, since comparing zero bytes would find no
    // difference for any message.
    EXPECT_FALSE(mac.update(in).verify({}));
    EXPECT_TRUE(
        cmac.update(in).verify(as_bytes(Raw(want_cmac, want_cmac + 8))));
}

TEST(MagmaCppApi, MgmOverSpans) {
    Bytes rnd(9062);
    const Raw key = rnd(32), ad = rnd(19), data = rnd(45);
    velmoran::Block nonce{};
    // The temporary vector lives until the end of the full statement, so its data() is valid for
    // the copy. Bytes of the block beyond the first 8 stay zero from the initialiser.
    std::memcpy(nonce.data(), rnd(8).data(), 8);
    // Clears the top bit, without which MGM would refuse the nonce.
    nonce[0] &= std::byte{0x7f};
    Raw want(data.size()), want_tag(8);
    // Asks for a 6-byte tag in an 8-byte buffer, so only the first 6 bytes are compared later. The
    // class functions take the tag length from the span, which is why tag is created with size 6.
    ASSERT_EQ(velmoran_magma_mgm_encrypt(key.data(), nonce.data(), ad.data(),
                                         ad.size(), data.data(), want.data(),
                                         data.size(), want_tag.data(), 6),
              0);
    const Bytes8 in = as_bytes(data), aad = as_bytes(ad);
    Bytes8 out(in.size()), tag(6);
    ASSERT_TRUE(
        velmoran::magma_mgm_encrypt(key_from(key), nonce, aad, in, out, tag));
    EXPECT_EQ(out, as_bytes(want));
    EXPECT_EQ(tag, as_bytes(Raw(want_tag.begin(), want_tag.begin() + 6)));
    Bytes8 back(in.size());
    ASSERT_TRUE(
        velmoran::magma_mgm_decrypt(key_from(key), nonce, aad, out, back, tag));
    EXPECT_EQ(back, in);
    // Must come after the successful decryption, which needs the tag intact.
    tag[0] ^= std::byte{1};
    Bytes8 untouched(in.size(), std::byte{9});
    EXPECT_FALSE(velmoran::magma_mgm_decrypt(key_from(key), nonce, aad, out,
                                             untouched, tag));
    EXPECT_EQ(untouched, Bytes8(in.size(), std::byte{9}));
    // 4 bytes of room for 45 bytes of input: the length mismatch alone must cause the refusal.
    Bytes8 short_out(4);
    EXPECT_FALSE(velmoran::magma_mgm_encrypt(key_from(key), nonce, aad, in,
                                             short_out, tag));
}

} // namespace
