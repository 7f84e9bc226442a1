// The standard interface's bad arguments: each call returns -1 and writes
// neither its output nor its context.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;

const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const unsigned char kIv[8] = {8, 7, 6, 5, 4, 3, 2, 1};

using velmoran_test::bytes_of;

TEST(StandardArguments, InitRefusesNullContextNullKeyAndUnknownFlags) {
    velmoran_cipher c;
    velmoran_imit m;
    // The contexts start as a known pattern instead of an initialised state, so any write by a
    // refused call shows in the snapshots compared at the end.
    std::memset(&c, 0xa5, sizeof c);
    std::memset(&m, 0xa5, sizeof m);
    const Buf c0 = bytes_of(c), m0 = bytes_of(m);
    // 3 and ~0 also have the lowest bit set, so one unknown bit must be enough for refusal
    // whatever stands beside it.
    for (unsigned flags : {2u, 3u, 0x80000000u, ~0u}) {
        EXPECT_EQ(velmoran_cipher_init(&c, nullptr, kKey, kIv, flags), -1)
            << flags;
        EXPECT_EQ(velmoran_imit_init(&m, nullptr, kKey, kIv, flags), -1)
            << flags;
    }
    EXPECT_EQ(velmoran_cipher_init(&c, nullptr, nullptr, kIv, 0), -1);
    EXPECT_EQ(velmoran_imit_init(&m, nullptr, nullptr, kIv, 0), -1);
    EXPECT_EQ(velmoran_cipher_init(nullptr, nullptr, kKey, kIv, 0), -1);
    EXPECT_EQ(velmoran_imit_init(nullptr, nullptr, kKey, kIv, 0), -1);
    EXPECT_EQ(bytes_of(c), c0);
    EXPECT_EQ(bytes_of(m), m0);
    // NULL set and NULL IV are the built-in set and a zero IV.
    const unsigned char zero[8] = {};
    velmoran_cipher a, b;
    ASSERT_EQ(velmoran_cipher_init(&a, nullptr, kKey, nullptr, 0), 0);
    // This context also has key meshing on while the other does not. Meshing first changes the key
    // after 1024 bytes, so over 16 bytes the outputs must still agree.
    ASSERT_EQ(velmoran_cipher_init(&b, velmoran_sbox_find("1.2.643.2.2.30.0"),
                                   kKey, zero, VELMORAN_KEY_MESHING),
              0);
    unsigned char x[16] = {}, y[16] = {};
    // Input and output are the same buffer, so this also runs the mode in place.
    ASSERT_EQ(velmoran_cfb_encrypt(&a, x, x, 16), 0);
    ASSERT_EQ(velmoran_cfb_encrypt(&b, y, y, 16), 0);
    EXPECT_EQ(std::memcmp(x, y, 16), 0);
}

using Mode = int (*)(velmoran_cipher *, const void *, void *, size_t);

TEST(StandardArguments, BlockModesRefuseLengthsNotAMultipleOfEight) {
    // The flag marks the modes that take whole blocks only. CFB and the counter mode accept any
    // length, so the odd lengths are tried on ECB and CBC alone.
    const struct {
        const char *name;
        Mode f;
        bool whole_blocks;
    } modes[] = {
        {"ecb_encrypt", velmoran_ecb_encrypt, true},
        {"ecb_decrypt", velmoran_ecb_decrypt, true},
        {"cbc_encrypt", velmoran_cbc_encrypt, true},
        {"cbc_decrypt", velmoran_cbc_decrypt, true},
        {"cfb_encrypt", velmoran_cfb_encrypt, false},
        {"cfb_decrypt", velmoran_cfb_decrypt, false},
        {"cnt_crypt", velmoran_cnt_crypt, false},
    };
    const Buf in(64, 0x3c);
    for (const auto &mode : modes) {
        velmoran_cipher c;
        ASSERT_EQ(velmoran_cipher_init(&c, nullptr, kKey, kIv, 0), 0);
        const Buf c0 = bytes_of(c);
        Buf out(64, 0xa5);
        if (mode.whole_blocks)
            for (std::size_t len : {1u, 7u, 9u, 63u}) {
                EXPECT_EQ(mode.f(&c, in.data(), out.data(), len), -1)
                    << mode.name << " len " << len;
            }
        EXPECT_EQ(mode.f(nullptr, in.data(), out.data(), 8), -1) << mode.name;
        EXPECT_EQ(mode.f(&c, nullptr, out.data(), 8), -1) << mode.name;
        EXPECT_EQ(mode.f(&c, in.data(), nullptr, 8), -1) << mode.name;
        EXPECT_EQ(out, Buf(64, 0xa5)) << mode.name << " wrote its output";
        // This has to come before the call below, which is a valid one and not covered by the rule
        // that refused calls leave the context alone.
        EXPECT_EQ(bytes_of(c), c0) << mode.name << " changed its context";
        // With length 0 null buffers are accepted and the call succeeds. The null checks above
        // therefore use length 8.
        EXPECT_EQ(mode.f(&c, nullptr, nullptr, 0), 0) << mode.name;
    }
}

TEST(StandardArguments, ImitFinalRefusesMacLengthsOutsideOneToEight) {
    const unsigned char data[20] = {9, 9, 9};
    // The full and the short code each come from a context of their own, fed alike, so neither
    // depends on what the other's final call leaves behind.
    velmoran_imit m, fresh;
    ASSERT_EQ(velmoran_imit_init(&m, nullptr, kKey, kIv, 0), 0);
    ASSERT_EQ(velmoran_imit_init(&fresh, nullptr, kKey, kIv, 0), 0);
    velmoran_imit_update(&m, data, sizeof data);
    velmoran_imit_update(&fresh, data, sizeof data);
    const Buf m0 = bytes_of(m);
    // The buffer has 16 bytes, the largest length tried, so a call that wrongly wrote that many
    // would stay inside it and show against the 0xa5 filling.
    unsigned char mac[16];
    std::memset(mac, 0xa5, sizeof mac);
    for (std::size_t len : {0u, 9u, 16u})
        EXPECT_EQ(velmoran_imit_final(&m, mac, len), -1) << len;
    EXPECT_EQ(velmoran_imit_final(&m, nullptr, 8), -1);
    EXPECT_EQ(velmoran_imit_final(nullptr, mac, 8), -1);
    EXPECT_EQ(Buf(mac, mac + 16), Buf(16, 0xa5));
    EXPECT_EQ(bytes_of(m), m0);
    // The context is still whole: a good call gives the MAC, and a shorter
    // MAC is its prefix.
    unsigned char full[8], part[3];
    ASSERT_EQ(velmoran_imit_final(&m, full, 8), 0);
    ASSERT_EQ(velmoran_imit_final(&fresh, part, 3), 0);
    EXPECT_EQ(std::memcmp(full, part, 3), 0);
}

} // namespace
