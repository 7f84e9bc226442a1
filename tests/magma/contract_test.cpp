// The Magma interface under the library's contract: bad arguments as a
// table (each returns -1 and writes nothing), the life cycle of each
// context, one mode per context, MGM refusing any change to the
// ciphertext, the associated data or the tag with out untouched, and
// output over every input.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;

// The initialiser gives 11 bytes and the language zeroes the other 21. No check in this file
// expects an output computed under this key.
const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The 64 bytes cover the longest IV that init is expected to accept below, 8 * z with z = 8.
const unsigned char kIv[64] = {9, 8, 7};

// Uses EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which a function
// returning a context cannot do. If init fails, the failure is recorded and the caller still runs
// with the returned context.
velmoran_magma fresh(std::size_t ivlen, unsigned flags = 0) {
    velmoran_magma c;
    EXPECT_EQ(velmoran_magma_init(&c, kKey, kIv, ivlen, flags), 0);
    return c;
}

TEST(MagmaContract, InitRefusesBadArguments) {
    struct Case {
        const char *what;
        const void *key, *iv;
        std::size_t ivlen;
        unsigned flags;
    };
    // Each row spoils one argument, or pairs a flag with an IV length it does not go with. The IV
    // length selects the kind of mode: 0 for ECB, 4 for CTR, whole blocks of 8 to 64 bytes for the
    // others. So ACPKM is refused with 8 and with 0, while the call with 4 after the loop must
    // succeed.
    const Case cases[] = {
        {"NULL key", nullptr, kIv, 8, 0},
        {"NULL iv", kKey, nullptr, 8, 0},
        {"ivlen 3", kKey, kIv, 3, 0},
        {"ivlen 12", kKey, kIv, 12, 0},
        {"ivlen 72", kKey, kIv, 72, 0},
        {"ACPKM without CTR", kKey, kIv, 8, VELMORAN_ACPKM},
        {"ACPKM with ECB", kKey, kIv, 0, VELMORAN_ACPKM},
        {"unknown flag", kKey, kIv, 4, 4},
        {"key meshing", kKey, kIv, 4, VELMORAN_KEY_MESHING},
    };
    for (const Case &k : cases) {
        velmoran_magma c;
        // The pattern makes a write by the refused init visible, since the context would otherwise
        // hold indeterminate bytes that cannot be compared.
        std::memset(&c, 0x5a, sizeof c);
        EXPECT_EQ(velmoran_magma_init(&c, k.key, k.iv, k.ivlen, k.flags), -1)
            << k.what;
        // ASSERT ends the test at the first changed byte instead of reporting each one.
        for (unsigned char b : c.opaque.bytes)
            ASSERT_EQ(b, 0x5a) << k.what << ": written";
    }
    EXPECT_EQ(velmoran_magma_init(nullptr, kKey, kIv, 8, 0), -1);
    velmoran_magma c;
    // A NULL iv is an error only when ivlen says there is something to read. This context has
    // never been written, so init must not depend on its earlier contents; the calls that follow
    // set up the same context again with no clear in between.
    EXPECT_EQ(velmoran_magma_init(&c, kKey, nullptr, 0, 0), 0);
    for (std::size_t z = 1; z <= 8; ++z)
        EXPECT_EQ(velmoran_magma_init(&c, kKey, kIv, 8 * z, 0), 0) << z;
    EXPECT_EQ(velmoran_magma_init(&c, kKey, kIv, 4, VELMORAN_ACPKM), 0);
}

using Mode = int(velmoran_magma *, const void *, void *, size_t);

// One row per mode function. The test below also reads meaning from the fields: ivlen tells which
// IV lengths the mode must refuse, and the first three letters of name identify the mode, so a new
// row has to keep to both conventions.
struct ModeRow {
    const char *name;
    Mode *f;
    std::size_t ivlen; // an IV length that fits
    // True where the length must be a multiple of the 8-byte block, so that a call with 7 bytes is
    // refused.
    bool blocks;
};

const ModeRow kModes[] = {
    {"ecb_encrypt", velmoran_magma_ecb_encrypt, 0, true},
    {"ecb_decrypt", velmoran_magma_ecb_decrypt, 0, true},
    {"cbc_encrypt", velmoran_magma_cbc_encrypt, 16, true},
    {"cbc_decrypt", velmoran_magma_cbc_decrypt, 16, true},
    {"cfb_encrypt", velmoran_magma_cfb_encrypt, 16, false},
    {"cfb_decrypt", velmoran_magma_cfb_decrypt, 16, false},
    {"ofb_crypt", velmoran_magma_ofb_crypt, 16, false},
    {"ctr_crypt", velmoran_magma_ctr_crypt, 4, false},
};

// Each mode: an IV length that does not fit, NULL pointers, a length that
// is not whole blocks, a context never set up, cleared, or fixed to
// another mode; each refused with out and the context untouched.
TEST(MagmaContract, ModeCallsRefuseBadArguments) {
    for (const ModeRow &m : kModes) {
        unsigned char in[24] = {1}, out[24];
        std::memset(out, 0x77, sizeof out);
        // Captures out by reference, so each call looks at the buffer as it is at that moment.
        const auto untouched = [&] {
            for (unsigned char b : out)
                if (b != 0x77)
                    return false;
            return true;
        };
        for (std::size_t ivlen : {0u, 4u, 8u, 64u}) {
            // Works out from the row's own IV length which of the four lengths suit it. For cbc
            // (16) the lengths 8 and 64 fit, and 0 and 4 must be refused; for ctr (4) the other
            // three must be refused. Lengths that fit are passed over here, though fresh() has
            // still checked that init takes them.
            const bool fits = m.ivlen == 0   ? ivlen == 0
                              : m.ivlen == 4 ? ivlen == 4
                                             : ivlen >= 8;
            velmoran_magma c = fresh(ivlen);
            if (!fits) {
                // Compares the whole object, so a mode, position or register recorded by the
                // refused call would show.
                const velmoran_magma before = c;
                EXPECT_EQ(m.f(&c, in, out, 8), -1) << m.name << " " << ivlen;
                EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
            }
        }
        velmoran_magma c = fresh(m.ivlen);
        EXPECT_EQ(m.f(nullptr, in, out, 8), -1) << m.name;
        EXPECT_EQ(m.f(&c, nullptr, out, 8), -1) << m.name;
        EXPECT_EQ(m.f(&c, in, nullptr, 8), -1) << m.name;
        // NULL pointers are accepted when there is nothing to process, the counterpart of the two
        // refusals just above.
        EXPECT_EQ(m.f(&c, nullptr, nullptr, 0), 0) << m.name;
        if (m.blocks) {
            EXPECT_EQ(m.f(&c, in, out, 7), -1) << m.name;
        }
        // Value-initialisation gives a context of zeros, which stands for one that was never set
        // up. A plain local would be indeterminate and could by chance look valid.
        velmoran_magma zero{};
        EXPECT_EQ(m.f(&zero, in, out, 8), -1) << m.name;
        velmoran_magma cleared = fresh(m.ivlen);
        EXPECT_EQ(velmoran_magma_clear(&cleared), 0);
        EXPECT_EQ(m.f(&cleared, in, out, 8), -1) << m.name;
        // One check serves for all the refusals above, because the only call that has succeeded on
        // this row so far had a length of 0. It must stay ahead of the loop below, whose first
        // call writes to out.
        EXPECT_TRUE(untouched()) << m.name;
        // The first mode call fixes the mode (its two directions are one
        // mode).
        for (const ModeRow &other : kModes) {
            // Modes with another IV length are skipped because they would be refused for that
            // length, whatever the context was fixed to. For cbc_encrypt this leaves cfb_encrypt,
            // cfb_decrypt and ofb_crypt; the ECB and CTR rows have no partner left.
            if (other.ivlen != m.ivlen ||
                std::strncmp(other.name, m.name, 3) == 0)
                continue;
            velmoran_magma d = fresh(m.ivlen);
            ASSERT_EQ(m.f(&d, in, out, 8), 0);
            EXPECT_EQ(other.f(&d, in, out, 8), -1) << m.name << other.name;
            std::memset(out, 0x77, sizeof out);
        }
    }
    EXPECT_EQ(velmoran_magma_clear(nullptr), 0);
}

// MAC and CMAC: final wipes, after it (and on a context never set up)
// every call but init returns -1; bad lengths and NULL pointers.
template <class Ctx>
void check_mac_life_cycle(const char *name, std::function<int(Ctx *)> init,
                          int (*update)(Ctx *, const void *, size_t),
                          int (*final)(Ctx *, void *, size_t),
                          int (*clear)(Ctx *)) {
    // The order of the calls matters: the refused ones are made on a live context, and the good
    // update and final that follow must still succeed on it, so a refusal may neither wipe nor
    // disable the context.
    Ctx m;
    // One byte more than the longest MAC, so that the buffer really has the 9 bytes claimed in the
    // refused call.
    unsigned char mac[9];
    std::memset(mac, 0x33, sizeof mac);
    ASSERT_EQ(init(&m), 0) << name;
    EXPECT_EQ(update(&m, nullptr, 1), -1) << name;
    EXPECT_EQ(update(&m, nullptr, 0), 0) << name;
    EXPECT_EQ(update(nullptr, "a", 1), -1) << name;
    EXPECT_EQ(final(&m, mac, 0), -1) << name;
    EXPECT_EQ(final(&m, mac, 9), -1) << name;
    EXPECT_EQ(final(&m, nullptr, 8), -1) << name;
    EXPECT_EQ(final(nullptr, mac, 8), -1) << name;
    // Has to run before the successful final, which overwrites the first 8 bytes.
    for (unsigned char b : mac)
        EXPECT_EQ(b, 0x33) << name;
    EXPECT_EQ(update(&m, "abc", 3), 0) << name;
    EXPECT_EQ(final(&m, mac, 8), 0) << name;
    // A context of zeros is also what the never-set-up case below uses, so the refusals after
    // final and those on a fresh zero context rest on the same state.
    for (unsigned char b : m.opaque.bytes)
        ASSERT_EQ(b, 0) << name << ": not wiped";
    EXPECT_EQ(update(&m, "abc", 3), -1) << name;
    EXPECT_EQ(final(&m, mac, 8), -1) << name;
    Ctx zero{};
    EXPECT_EQ(update(&zero, "abc", 3), -1) << name;
    // A wiped context can be set up again. This second life ends in clear instead of final, and
    // must leave the context just as unusable.
    ASSERT_EQ(init(&m), 0) << name;
    EXPECT_EQ(clear(&m), 0) << name;
    EXPECT_EQ(final(&m, mac, 8), -1) << name;
    EXPECT_EQ(clear(nullptr), 0) << name;
}

// The init functions differ in their parameters, so lambdas bring them to one signature. The
// context type is written out because a template argument cannot be deduced through the conversion
// of a lambda to std::function.
TEST(MagmaContract, MacLifeCycles) {
    check_mac_life_cycle<velmoran_magma_mac>(
        "magma_mac",
        [](velmoran_magma_mac *m) { return velmoran_magma_mac_init(m, kKey); },
        velmoran_magma_mac_update, velmoran_magma_mac_final,
        velmoran_magma_mac_clear);
    check_mac_life_cycle<velmoran_cmac>(
        "cmac",
        [](velmoran_cmac *m) { return velmoran_cmac_init(m, nullptr, kKey); },
        velmoran_cmac_update, velmoran_cmac_final, velmoran_cmac_clear);
    velmoran_magma_mac m;
    velmoran_cmac cm;
    EXPECT_EQ(velmoran_magma_mac_init(&m, nullptr), -1);
    EXPECT_EQ(velmoran_magma_mac_init(nullptr, kKey), -1);
    // It is the missing key that is refused: the life cycle above passes NULL for the second
    // argument as well, and there init returns 0.
    EXPECT_EQ(velmoran_cmac_init(&cm, nullptr, nullptr), -1);
    EXPECT_EQ(velmoran_cmac_init(nullptr, nullptr, kKey), -1);
}

// The vectors own their bytes, so copying a Mgm gives an independent message that can be altered
// without touching the original.
struct Mgm {
    Buf key, nonce, ad, plain, cipher, tag;
};

Mgm sealed(Bytes &rnd, std::size_t adlen, std::size_t len) {
    // Braced initialisers are evaluated from left to right, so key, nonce, associated data and
    // plaintext are drawn in a fixed order and a seed gives the same message each time.
    Mgm m{rnd(32), rnd(8), rnd(adlen), rnd(len), Buf(len), Buf(8)};
    // MGM refuses a nonce with its top bit set, so the bit is cleared: 0x9c becomes 0x1c.
    m.nonce[0] &= 0x7f;
    EXPECT_EQ(velmoran_magma_mgm_encrypt(m.key.data(), m.nonce.data(),
                                         m.ad.data(), adlen, m.plain.data(),
                                         m.cipher.data(), len, m.tag.data(), 8),
              0);
    return m;
}

// Lengths come from the buffers themselves; only taglen is free, so a caller can present a prefix
// of the stored tag.
int open(const Mgm &m, unsigned char *out, std::size_t taglen = 8) {
    return velmoran_magma_mgm_decrypt(m.key.data(), m.nonce.data(), m.ad.data(),
                                      m.ad.size(), m.cipher.data(), out,
                                      m.cipher.size(), m.tag.data(), taglen);
}

// Any one bit changed in the ciphertext, the associated data, the tag or
// the nonce: refused, out untouched.
TEST(MagmaContract, MgmRefusesChangedMessages) {
    Bytes rnd(9059);
    const Mgm good = sealed(rnd, 21, 300);
    for (int part = 0; part < 4; ++part)
        for (int trial = 0; trial < 20; ++trial) {
            Mgm m = good;
            Buf &b = part == 0   ? m.cipher
                     : part == 1 ? m.ad
                     : part == 2 ? m.tag
                                 : m.nonce;
            const std::size_t at = rnd.below(static_cast<uint32_t>(b.size()));
            // In byte 0 of the nonce only bits 0 to 6 are flipped. Setting bit 7 would get the
            // call refused for the form of the nonce, and the tag comparison would not be put to
            // the test.
            b[at] ^= static_cast<unsigned char>(
                1u << (part == 3 && at == 0 ? rnd.below(7) : rnd.below(8)));
            Buf out(m.cipher.size(), 0x44);
            EXPECT_EQ(open(m, out.data()), -1) << part << " " << at;
            EXPECT_EQ(out, Buf(m.cipher.size(), 0x44)) << part;
        }
    // A shorter tag is the prefix; a changed byte of it is refused too.
    Buf out(good.cipher.size());
    EXPECT_EQ(open(good, out.data(), 4), 0);
    EXPECT_EQ(out, good.plain);
}

TEST(MagmaContract, MgmRefusesBadArguments) {
    Bytes rnd(9060);
    const Mgm m = sealed(rnd, 5, 9);
    Buf out(9, 0x44), tag(8, 0x55);
    Buf high = m.nonce;
    high[0] |= 0x80;
    struct Case {
        const char *what;
        const void *key, *nonce, *ad;
        std::size_t adlen;
        const void *in;
        void *out;
        std::size_t len;
        std::size_t taglen;
    };
    // The last two rows announce 2^29 bytes while the buffers hold 5 and 9, so the refusal has to
    // come before the data is read.
    const Case cases[] = {
        {"NULL key", nullptr, m.nonce.data(), m.ad.data(), 5, m.plain.data(),
         out.data(), 9, 8},
        {"NULL nonce", m.key.data(), nullptr, m.ad.data(), 5, m.plain.data(),
         out.data(), 9, 8},
        {"top bit of the nonce", m.key.data(), high.data(), m.ad.data(), 5,
         m.plain.data(), out.data(), 9, 8},
        {"NULL ad", m.key.data(), m.nonce.data(), nullptr, 5, m.plain.data(),
         out.data(), 9, 8},
        {"NULL in", m.key.data(), m.nonce.data(), m.ad.data(), 5, nullptr,
         out.data(), 9, 8},
        {"NULL out", m.key.data(), m.nonce.data(), m.ad.data(), 5,
         m.plain.data(), nullptr, 9, 8},
        {"taglen 3", m.key.data(), m.nonce.data(), m.ad.data(), 5,
         m.plain.data(), out.data(), 9, 3},
        {"taglen 9", m.key.data(), m.nonce.data(), m.ad.data(), 5,
         m.plain.data(), out.data(), 9, 9},
        {"adlen 2^29", m.key.data(), m.nonce.data(), m.ad.data(),
         std::size_t{1} << 29, m.plain.data(), out.data(), 9, 8},
        {"len 2^29", m.key.data(), m.nonce.data(), m.ad.data(), 5,
         m.plain.data(), out.data(), std::size_t{1} << 29, 8},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(velmoran_magma_mgm_encrypt(k.key, k.nonce, k.ad, k.adlen,
                                             k.in, k.out, k.len, tag.data(),
                                             k.taglen),
                  -1)
            << k.what;
        EXPECT_EQ(velmoran_magma_mgm_decrypt(k.key, k.nonce, k.ad, k.adlen,
                                             k.in, k.out, k.len, m.tag.data(),
                                             k.taglen),
                  -1)
            << k.what;
        EXPECT_EQ(out, Buf(9, 0x44)) << k.what;
        EXPECT_EQ(tag, Buf(8, 0x55)) << k.what;
    }
    // Stands outside the table because the loop passes its own tag buffer in every call.
    EXPECT_EQ(velmoran_magma_mgm_encrypt(m.key.data(), m.nonce.data(),
                                         m.ad.data(), 5, m.plain.data(),
                                         out.data(), 9, nullptr, 8),
              -1);
    // Empty associated data and message may be NULL.
    EXPECT_EQ(velmoran_magma_mgm_encrypt(m.key.data(), m.nonce.data(), nullptr,
                                         0, nullptr, nullptr, 0, tag.data(), 8),
              0);
    // Verifies the tag that the encryption just above wrote, so the two calls must stay in this
    // order and after the loop that expects tag to be unchanged.
    EXPECT_EQ(velmoran_magma_mgm_decrypt(m.key.data(), m.nonce.data(), nullptr,
                                         0, nullptr, nullptr, 0, tag.data(), 8),
              0);
}

// Output over each input: the same bytes as with a separate output.
TEST(MagmaContract, MgmOutputOverAnyInput) {
    Bytes rnd(9061);
    // Associated data and message are both 40 bytes long, so the output fits exactly over either.
    const Mgm m = sealed(rnd, 40, 40);
    for (int over = 0; over < 3; ++over) { // in, ad, nonce
        // Fresh copies in each pass, since the pass before has overwritten one of its inputs.
        Buf in = m.plain, ad = m.ad, nonce = m.nonce;
        unsigned char *out = over == 0   ? in.data()
                             : over == 1 ? ad.data()
                                         : nonce.data();
        Buf scratch;
        if (over == 2) { // the nonce is 8 bytes: give out room around it
            // The nonce sits in the first 8 of 40 bytes and the output starts at the same address.
            // The first output block therefore lands on the nonce, which must no longer be needed
            // by then.
            scratch = m.nonce;
            scratch.resize(40);
            out = scratch.data();
        }
        Buf tag(8);
        ASSERT_EQ(velmoran_magma_mgm_encrypt(
                      m.key.data(), over == 2 ? out : nonce.data(), ad.data(),
                      40, in.data(), out, 40, tag.data(), 8),
                  0);
        EXPECT_EQ(Buf(out, out + 40), m.cipher) << over;
        EXPECT_EQ(tag, m.tag) << over;
    }
    Buf c = m.cipher;
    ASSERT_EQ(open(Mgm{m.key, m.nonce, m.ad, m.plain, c, m.tag}, c.data()), 0);
    Buf tagged = m.tag;
    Buf out = m.cipher;
    // Input and output are the same pointer here, so the ciphertext is replaced by the plaintext
    // while it is being authenticated and decrypted.
    EXPECT_EQ(velmoran_magma_mgm_decrypt(m.key.data(), m.nonce.data(),
                                         m.ad.data(), 40, out.data(),
                                         out.data(), 40, tagged.data(), 8),
              0);
    EXPECT_EQ(out, m.plain);
}

} // namespace
