// The published Magma examples: the block of RFC 8891, each GOST R 34.13
// mode of its appendix A.2 (the MAC with every length), both MGM examples
// of RFC 9058; each mode also split into calls at every point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::from_hex;
using velmoran_test::hex;

const Buf kKey = from_hex(
    "ffeeddccbbaa99887766554433221100f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
// Four 8-byte blocks, which gives 33 cut points for the stream modes and 5 for the block modes.
const Buf kPlain = from_hex("92def06b3c130a59db54c704f8189d20"
                            "4a98fb2e67a8024c8912409b17b57e41");

using Mode = int(velmoran_magma *, const void *, void *, size_t);

// The texts are hexadecimal. The length of iv fixes the register size: 16 bytes make two blocks
// for OFB and CFB, 24 bytes three for CBC, and CTR takes 4 bytes.
struct ModeCase {
    const char *name;
    Mode *encrypt, *decrypt;
    const char *iv;
    const char *cipher;
};

// OFB and CFB share their first 16 bytes of ciphertext. Both start by encrypting the two blocks of
// the same IV, and the feedback differs only from the third block on.
const ModeCase kModes[] = {
    {"ECB", velmoran_magma_ecb_encrypt, velmoran_magma_ecb_decrypt, "",
     "2b073f0494f372a0de70e715d3556e4811d8d9e9eacfbc1e7c68260996c67efb"},
    {"CTR", velmoran_magma_ctr_crypt, velmoran_magma_ctr_crypt, "12345678",
     "4e98110c97b7b93c3e250d93d6e85d69136d868807b2dbef568eb680ab52a12d"},
    {"OFB", velmoran_magma_ofb_crypt, velmoran_magma_ofb_crypt,
     "1234567890abcdef234567890abcdef1",
     "db37e0e266903c830d46644c1f9a089ca0f83062430e327ec824efb8bd4fdb05"},
    {"CBC", velmoran_magma_cbc_encrypt, velmoran_magma_cbc_decrypt,
     "1234567890abcdef234567890abcdef134567890abcdef12",
     "96d1b05eea683919aff76129abb937b95058b4a1c4bc001920b78b1a7cd7e667"},
    {"CFB", velmoran_magma_cfb_encrypt, velmoran_magma_cfb_decrypt,
     "1234567890abcdef234567890abcdef1",
     "db37e0e266903c830d46644c1f9a089c24bdd2035315d38bbcc0321421075505"},
};

TEST(MagmaVectors, Rfc8891Block) {
    velmoran_magma c;
    // ECB uses no register, so the context is set up with a null IV of length 0.
    ASSERT_EQ(velmoran_magma_init(&c, kKey.data(), nullptr, 0, 0), 0);
    const Buf p = from_hex("fedcba9876543210");
    Buf out(8), back(8);
    ASSERT_EQ(velmoran_magma_ecb_encrypt(&c, p.data(), out.data(), 8), 0);
    EXPECT_EQ(hex(out), "4ee901e5c2d8ca3d");
    // The context is used again without a new init, which works because ECB carries nothing over
    // from one block to the next.
    ASSERT_EQ(velmoran_magma_ecb_decrypt(&c, out.data(), back.data(), 8), 0);
    EXPECT_EQ(back, p);
}

// Whole, and in two calls split at each point (the block modes at each
// block boundary), both ways.
TEST(MagmaVectors, Gost3413Modes) {
    for (const ModeCase &m : kModes) {
        const Buf iv = from_hex(m.iv);
        // The block modes are recognised by their encrypt function, so another mode that needs
        // whole blocks has to be added to this condition.
        const bool blocks = m.encrypt == velmoran_magma_ecb_encrypt ||
                            m.encrypt == velmoran_magma_cbc_encrypt;
        // The bound is inclusive, so the first call is empty at cut 0 and the second at cut 32.
        // The empty calls must succeed and leave the state as it was.
        for (std::size_t cut = 0; cut <= kPlain.size(); cut += blocks ? 8 : 1)
            for (bool decrypt : {false, true}) {
                velmoran_magma c;
                ASSERT_EQ(velmoran_magma_init(&c, kKey.data(), iv.data(),
                                              iv.size(), 0),
                          0);
                const Buf in = decrypt ? from_hex(m.cipher) : kPlain;
                Mode *f = decrypt ? m.decrypt : m.encrypt;
                // out starts as a copy of the input and is then both source and destination, so
                // this test also covers operation in place.
                Buf out = in;
                ASSERT_EQ(f(&c, out.data(), out.data(), cut), 0);
                // The second call goes on with the same context and no new init; the result is
                // right only if the register and any unused keystream survived the first call. At
                // cut 32 the pointer is one past the end, with length 0.
                ASSERT_EQ(
                    f(&c, out.data() + cut, out.data() + cut, out.size() - cut),
                    0);
                EXPECT_EQ(hex(out), decrypt ? hex(kPlain) : m.cipher)
                    << m.name << (decrypt ? " decrypt" : " encrypt")
                    << " cut at " << cut;
            }
    }
}

// The lengths 1 to 8 are checked as prefixes of one full MAC. Cuts at 3 and 17 leave a partial
// block between the updates, while 8 falls on a block boundary.
TEST(MagmaVectors, Gost3413Mac) {
    for (std::size_t maclen = 1; maclen <= 8; ++maclen)
        for (std::size_t cut : {0u, 3u, 8u, 17u, 32u}) {
            velmoran_magma_mac m;
            ASSERT_EQ(velmoran_magma_mac_init(&m, kKey.data()), 0);
            ASSERT_EQ(velmoran_magma_mac_update(&m, kPlain.data(), cut), 0);
            // At cut 32 this update is empty although the data ends on a full block. The last
            // block of an OMAC is masked with a subkey, so it has to be held back until final
            // shows that nothing follows.
            ASSERT_EQ(velmoran_magma_mac_update(&m, kPlain.data() + cut,
                                                kPlain.size() - cut),
                      0);
            Buf mac(maclen);
            ASSERT_EQ(velmoran_magma_mac_final(&m, mac.data(), maclen), 0);
            // Two hexadecimal digits stand for one byte, so maclen 3 expects 154e72.
            EXPECT_EQ(hex(mac),
                      std::string("154e72102030c5bb").substr(0, 2 * maclen));
        }
}

// Everything is hexadecimal, and tag is the full 8 bytes from which the shorter tags are cut.
struct MgmCase {
    const char *key, *nonce, *ad, *plain, *cipher, *tag;
};

// The first example has 41 bytes of additional data and 67 of text, both ending in a partial block
// (67 = 8 * 8 + 3), whereas the second encrypts exactly one block. Both nonces have the top bit
// clear, as MGM requires.
const MgmCase kMgm[] = {
    {"ffeeddccbbaa99887766554433221100f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     "12def06b3c130a59",
     "01010101010101010202020202020202030303030303030304040404040404040505"
     "050505050505ea",
     "ffeeddccbbaa998811223344556677008899aabbcceeff0a00112233445566779"
     "9aabbcceeff0a001122334455667788aabbcceeff0a00112233445566778899aab"
     "bcc",
     "c795066c5f9ea03b85113342459185ae1f2e00d6bf2b785d940470b8bb9c8e7d9"
     "a5dd3731f7ddc70ec27cb0ace6fa57670f65c646abb75d547aa37c3bcb5c34e03b"
     "b9c",
     "a7928069aa10fd10"},
    {"99aabbccddeeff0011223344556677fedcba98765432100123456789abcdef88",
     "0077665544332211", "", "22334455667700ff", "6a95e1426b259d4e",
     "334ee270450bec9e"},
};

TEST(MagmaVectors, Rfc9058Mgm) {
    for (const MgmCase &v : kMgm) {
        const Buf key = from_hex(v.key), nonce = from_hex(v.nonce),
                  ad = from_hex(v.ad), plain = from_hex(v.plain);
        // The ciphertext must not change with the tag length, and the tag must be a prefix of the
        // full one: for the first example taglen 4 expects a7928069.
        for (std::size_t taglen = 4; taglen <= 8; ++taglen) {
            Buf out(plain.size()), tag(taglen);
            ASSERT_EQ(
                velmoran_magma_mgm_encrypt(key.data(), nonce.data(), ad.data(),
                                           ad.size(), plain.data(), out.data(),
                                           out.size(), tag.data(), taglen),
                0);
            EXPECT_EQ(hex(out), v.cipher);
            EXPECT_EQ(hex(tag), std::string(v.tag).substr(0, 2 * taglen));
            Buf back(out.size());
            // Decryption gets the shortened tag and must accept it at that length before its
            // output is compared.
            ASSERT_EQ(
                velmoran_magma_mgm_decrypt(key.data(), nonce.data(), ad.data(),
                                           ad.size(), out.data(), back.data(),
                                           back.size(), tag.data(), taglen),
                0);
            EXPECT_EQ(back, plain);
        }
    }
}

} // namespace
