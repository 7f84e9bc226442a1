// Every Magma mode against the reference over libgcrypt's block: each
// register size z = 1 to 8, lengths around the 1024-byte ACPKM sections
// and the 128-block passes of the bulk kernels, every stream split into
// calls at random points; the MAC and MGM likewise; CMAC against
// libgcrypt's GCRY_MAC_CMAC_GOST28147 and, under every other set, against
// the reference OMAC over libgcrypt's block.
#include <gtest/gtest.h>

#include <string>

#include "magma_reference.hpp"
#include "test_util.hpp"
#include "velmoran.h"

namespace {

using velmoran_test::Buf;
using velmoran_test::Bytes;
using velmoran_test::RefMode;

using Mode = int(velmoran_magma *, const void *, void *, size_t);

// The encrypt and decrypt pointers are the same function in the OFB and both CTR rows, because
// these modes add the same keystream in either direction.
struct ModeCase {
    const char *name;
    RefMode ref;
    Mode *encrypt, *decrypt;
    bool blocks; // lengths and splits in whole blocks
};

// The CTR and CTR-ACPKM rows call the same functions. What sets them apart is ref, from which the
// test derives the flags given to velmoran_magma_init, so a new row that needs a flag also needs a
// change there.
const ModeCase kModes[] = {
    {"ECB", RefMode::ecb, velmoran_magma_ecb_encrypt,
     velmoran_magma_ecb_decrypt, true},
    {"CBC", RefMode::cbc, velmoran_magma_cbc_encrypt,
     velmoran_magma_cbc_decrypt, true},
    {"CFB", RefMode::cfb, velmoran_magma_cfb_encrypt,
     velmoran_magma_cfb_decrypt, false},
    {"OFB", RefMode::ofb, velmoran_magma_ofb_crypt, velmoran_magma_ofb_crypt,
     false},
    {"CTR", RefMode::ctr, velmoran_magma_ctr_crypt, velmoran_magma_ctr_crypt,
     false},
    {"CTR-ACPKM", RefMode::ctr_acpkm, velmoran_magma_ctr_crypt,
     velmoran_magma_ctr_crypt, false},
};

// Around one block, a 1024-byte section (128 blocks, one AVX-512 pass) and
// several of them.
const std::size_t kLengths[] = {0,    1,    7,    8,    9,    63,   1016,
                                1023, 1024, 1025, 1032, 2047, 2048, 3077};

// in through the mode in calls of random lengths (whole blocks if asked).
Buf run_split(Mode *f, velmoran_magma *c, const Buf &in, Bytes &rnd,
              bool blocks) {
    // out has its full size from the start and each call writes at the same offset it reads from,
    // so the comparison also catches bytes put in the wrong place.
    Buf out(in.size());
    for (std::size_t at = 0; at < in.size();) {
        // The clamp makes the last call end exactly at in.size(). In the stream modes a draw of 0
        // is passed on as an empty call, after which the loop draws again.
        std::size_t n = std::min<std::size_t>(rnd.below(1300), in.size() - at);
        if (blocks)
            n -= n % 8;
        // A draw below 8 has just been rounded down to 0 and is raised to one block so that the
        // loop advances. This cannot run past the end: in.size() and at are both multiples of 8
        // here, so at least 8 bytes remain. A draw of 1001 becomes 1000.
        if (n == 0 && blocks)
            n = 8;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and this
        // function returns a Buf.
        EXPECT_EQ(f(c, in.data() + at, out.data() + at, n), 0);
        at += n;
    }
    return out;
}

// Each case is checked twice against one expected result, first in a single call and then through
// run_split, so a failure in the second check alone points at the state carried between calls.
TEST(MagmaReference, EveryModeAndRegister) {
    Bytes rnd(3413);
    for (const ModeCase &m : kModes) {
        const bool ctr = m.ref == RefMode::ctr || m.ref == RefMode::ctr_acpkm;
        // ECB has no register and CTR takes a fixed 4-byte IV, so z has nothing to vary there and
        // one round is enough. The conditional applies to the whole of the || expression.
        const std::size_t zmax = m.ref == RefMode::ecb || ctr ? 1 : 8;
        for (std::size_t z = 1; z <= zmax; ++z)
            for (std::size_t len : kLengths) {
                // The block modes keep the lengths 0, 8, 1016, 1024, 1032 and 2048 from the table.
                if (m.blocks && len % 8 != 0)
                    continue;
                const Buf key = rnd(32), data = rnd(len);
                // The IV length is what tells the library the register size: nothing for ECB, 4
                // bytes for CTR, otherwise 8 * z, so 8 bytes at z = 1 and 64 at z = 8.
                const Buf iv = rnd(m.ref == RefMode::ecb ? 0 : ctr ? 4 : 8 * z);
                const unsigned flags =
                    m.ref == RefMode::ctr_acpkm ? VELMORAN_ACPKM : 0;
                // The same random bytes serve as plaintext and as ciphertext. Decryption is
                // therefore compared with the reference directly and does not depend on encryption
                // being right.
                for (bool decrypt : {false, true}) {
                    const Buf want =
                        velmoran_test::ref_mode(m.ref, key, iv, data, decrypt);
                    velmoran_magma c;
                    ASSERT_EQ(velmoran_magma_init(&c, key.data(), iv.data(),
                                                  iv.size(), flags),
                              0);
                    Buf whole(len);
                    ASSERT_EQ((decrypt ? m.decrypt : m.encrypt)(
                                  &c, data.data(), whole.data(), len),
                              0);
                    EXPECT_EQ(whole, want) << m.name << " z " << z << " len "
                                           << len << " decrypt " << decrypt;
                    // The first pass has moved on the chaining state kept in c, so the split run
                    // must start again from the IV to be comparable with want.
                    ASSERT_EQ(velmoran_magma_init(&c, key.data(), iv.data(),
                                                  iv.size(), flags),
                              0);
                    EXPECT_EQ(run_split(decrypt ? m.decrypt : m.encrypt, &c,
                                        data, rnd, m.blocks),
                              want)
                        << m.name << " z " << z << " len " << len
                        << " split, decrypt " << decrypt;
                }
            }
    }
}

TEST(MagmaReference, Mac) {
    Bytes rnd(3414);
    for (std::size_t len : kLengths) {
        const Buf key = rnd(32), data = rnd(len);
        velmoran_test::RefBlock e(key);
        const Buf want = velmoran_test::ref_omac(e, data);
        velmoran_magma_mac m;
        ASSERT_EQ(velmoran_magma_mac_init(&m, key.data()), 0);
        // With len 0 the loop does not run and the MAC goes from init straight to final, which
        // covers the empty message.
        for (std::size_t at = 0; at < len;) {
            // Pieces shorter than 40 bytes and not rounded to blocks make the MAC carry partial
            // blocks from one update to the next.
            const std::size_t n =
                std::min<std::size_t>(rnd.below(40), len - at);
            ASSERT_EQ(velmoran_magma_mac_update(&m, data.data() + at, n), 0);
            at += n;
        }
        Buf mac(8);
        ASSERT_EQ(velmoran_magma_mac_final(&m, mac.data(), 8), 0);
        EXPECT_EQ(mac, want) << len;
    }
}

TEST(MagmaReference, Mgm) {
    Bytes rnd(9058);
    // Six lengths of additional data against seven of text give 42 cases, with each of the two
    // being empty in some of them, both at once in one.
    for (std::size_t adlen : {0u, 1u, 8u, 13u, 1024u, 1100u})
        for (std::size_t len : {0u, 1u, 8u, 67u, 1023u, 1024u, 2051u}) {
            const Buf key = rnd(32), ad = rnd(adlen), data = rnd(len);
            Buf nonce = rnd(8);
            // MGM takes a nonce one bit shorter than the block and uses the top bit to keep its
            // encryption counter apart from its authentication counter. Clearing it makes the
            // random nonce a valid one: a first byte of 0xff becomes 0x7f.
            nonce[0] &= 0x7f;
            const Buf want = velmoran_test::ref_mgm(key, nonce, ad, data);
            Buf out(len), tag(8);
            ASSERT_EQ(velmoran_magma_mgm_encrypt(
                          key.data(), nonce.data(), ad.data(), adlen,
                          data.data(), out.data(), len, tag.data(), 8),
                      0);
            // ref_mgm returns ciphertext and tag in one buffer, so the tag is appended here before
            // comparing.
            out.insert(out.end(), tag.begin(), tag.end());
            EXPECT_EQ(out, want) << adlen << " " << len;
            Buf back(len);
            // out now ends with the tag as well, but len limits decryption to the ciphertext and
            // the tag is passed separately.
            EXPECT_EQ(velmoran_magma_mgm_decrypt(
                          key.data(), nonce.data(), ad.data(), adlen,
                          out.data(), back.data(), len, tag.data(), 8),
                      0);
            EXPECT_EQ(back, data);
        }
}

// Computes a CMAC of maclen bytes over data fed in random pieces. The caller's rnd is advanced,
// and failures are reported with EXPECT because the function returns a value.
Buf our_cmac(const velmoran_sbox *s, const Buf &key, const Buf &data,
             Bytes &rnd, std::size_t maclen) {
    velmoran_cmac m;
    EXPECT_EQ(velmoran_cmac_init(&m, s, key.data()), 0);
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t n =
            std::min<std::size_t>(rnd.below(30), data.size() - at);
        EXPECT_EQ(velmoran_cmac_update(&m, data.data() + at, n), 0);
        at += n;
    }
    Buf mac(maclen);
    EXPECT_EQ(velmoran_cmac_final(&m, mac.data(), maclen), 0);
    return mac;
}

TEST(MagmaReference, CmacMatchesLibgcrypt) {
    Bytes rnd(4493);
    for (std::size_t len : {0u, 1u, 5u, 8u, 13u, 16u, 100u, 1025u})
        for (std::size_t maclen : {1u, 4u, 8u}) {
            const Buf key = rnd(32), data = rnd(len);
            gcry_mac_hd_t h;
            ASSERT_EQ(gcry_mac_open(&h, GCRY_MAC_CMAC_GOST28147, 0, nullptr),
                      0u);
            ASSERT_EQ(gcry_mac_setkey(h, key.data(), key.size()), 0u);
            // An empty message is expressed by leaving out the write, as data.data() may be null
            // for an empty vector.
            if (len > 0) {
                ASSERT_EQ(gcry_mac_write(h, data.data(), data.size()), 0u);
            }
            Buf want(8);
            std::size_t n = 8;
            ASSERT_EQ(gcry_mac_read(h, want.data(), &n), 0u);
            gcry_mac_close(h);
            // A short MAC is the leading part of the full one: for maclen 4 the first four of
            // libgcrypt's eight bytes are kept.
            want.resize(maclen);
            EXPECT_EQ(our_cmac(nullptr, key, data, rnd, maclen), want) << len;
        }
}

TEST(MagmaReference, CmacUnderEverySet) {
    Bytes rnd(4494);
    for (std::size_t i = 0; i < VELMORAN_SBOX_COUNT; ++i) {
        const velmoran_sbox *s = velmoran_sbox_at(i);
        for (std::size_t len : {0u, 8u, 21u, 300u}) {
            const Buf key = rnd(32), data = rnd(len);
            // The reference finds the substitution set by its OID while our_cmac takes the
            // pointer, so the test also ties each set's OID to its contents.
            velmoran_test::RefBlock e(key, velmoran_sbox_oid(s), false);
            EXPECT_EQ(our_cmac(s, key, data, rnd, 8),
                      velmoran_test::ref_omac(e, data))
                << velmoran_sbox_name(s) << " " << len;
        }
    }
}

} // namespace
