// The standard interface's contract: a bad argument returns -1 and writes
// nothing, never crashes; every context has one life cycle (spent after
// final, refused when never set up); a cipher context keeps its first
// mode; outputs may be the same storage as inputs; the set lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;

// Array elements without an initialiser are zero, so the key is eleven set bytes and 21 zeros. The
// same holds for kData, whose 40 bytes cover the longest read below, the hash and HMAC updates.
const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const unsigned char kIv[8] = {8, 7, 6, 5, 4, 3, 2, 1};
const unsigned char kData[40] = {'a', 'b', 'c'};

// Callers size their own buffers by these constants, so a changed value stops the build here
// instead of overrunning a buffer at run time.
static_assert(VELMORAN_KEY_BYTES == 32 && VELMORAN_BLOCK_BYTES == 8 &&
              VELMORAN_HASH94_BYTES == 32 && VELMORAN_HMAC94_BYTES == 32 &&
              VELMORAN_IMIT_MAX_BYTES == 8 && VELMORAN_SBOX_COUNT == 8);
// Callers declare and zero this struct themselves, so its size is part of the binary interface.
static_assert(sizeof(GOST_hashcontext) == 132);

using velmoran_test::bytes_of;

// Each call with a NULL context, or a NULL pointer where bytes are needed:
// -1, and the context and output as they were.
TEST(Contract, NullPointersAreRefused) {
    velmoran_hash94 h;
    velmoran_hmac94 m;
    velmoran_imit t;
    ASSERT_EQ(velmoran_hash94_init(&h, nullptr), 0);
    ASSERT_EQ(velmoran_hmac94_init(&m, nullptr, kKey, 32), 0);
    ASSERT_EQ(velmoran_imit_init(&t, nullptr, kKey, kIv, 0), 0);
    ASSERT_EQ(velmoran_hash94_update(&h, kData, 3), 0);
    ASSERT_EQ(velmoran_hmac94_update(&m, kData, 3), 0);
    ASSERT_EQ(velmoran_imit_update(&t, kData, 3), 0);
    // The snapshots are taken with three bytes already fed in, so a refused call that buffered
    // input, finished the context or reset it would show as a changed byte.
    const Buf h0 = bytes_of(h), m0 = bytes_of(m), t0 = bytes_of(t);
    // The lambdas that capture by reference work on the live contexts above. The HMAC init with a
    // NULL key therefore aims at a context in use, and has to refuse before it resets anything.
    const struct {
        const char *call;
        std::function<int()> f;
    } calls[] = {
        {"hash94_init(NULL)",
         [] { return velmoran_hash94_init(nullptr, nullptr); }},
        {"hash94_init_public(NULL)",
         [] { return velmoran_hash94_init_public(nullptr, nullptr); }},
        {"hash94_update(h, NULL, 5)",
         [&] { return velmoran_hash94_update(&h, nullptr, 5); }},
        {"hash94_update(NULL)",
         [] { return velmoran_hash94_update(nullptr, kData, 5); }},
        {"hash94_final(h, NULL)",
         [&] { return velmoran_hash94_final(&h, nullptr); }},
        {"hash94_final(NULL)",
         [] {
             // A real output buffer, so that the NULL context is the only possible reason for the
             // refusal.
             unsigned char d[32];
             return velmoran_hash94_final(nullptr, d);
         }},
        {"hmac94_init(NULL)",
         [] { return velmoran_hmac94_init(nullptr, nullptr, kKey, 32); }},
        {"hmac94_init(m, NULL key, 5)",
         [&] { return velmoran_hmac94_init(&m, nullptr, nullptr, 5); }},
        {"hmac94_update(m, NULL, 5)",
         [&] { return velmoran_hmac94_update(&m, nullptr, 5); }},
        {"hmac94_update(NULL)",
         [] { return velmoran_hmac94_update(nullptr, kData, 5); }},
        {"hmac94_final(m, NULL)",
         [&] { return velmoran_hmac94_final(&m, nullptr); }},
        {"hmac94_final(NULL)",
         [] {
             unsigned char d[32];
             return velmoran_hmac94_final(nullptr, d);
         }},
        {"imit_update(t, NULL, 5)",
         [&] { return velmoran_imit_update(&t, nullptr, 5); }},
        {"imit_update(NULL)",
         [] { return velmoran_imit_update(nullptr, kData, 5); }},
        {"mesh_key(NULL, NULL key, next)",
         [] {
             unsigned char next[32];
             return velmoran_mesh_key(nullptr, nullptr, next);
         }},
        {"mesh_key(NULL, key, NULL)",
         [] { return velmoran_mesh_key(nullptr, kKey, nullptr); }},
    };
    // All three contexts are compared after each call, not just the one it names. If one is
    // disturbed, the later rows fail too, so the first message printed points at the cause.
    for (const auto &c : calls) {
        EXPECT_EQ(c.f(), -1) << c.call;
        EXPECT_EQ(bytes_of(h), h0) << c.call;
        EXPECT_EQ(bytes_of(m), m0) << c.call;
        EXPECT_EQ(bytes_of(t), t0) << c.call;
    }
    // The wiping functions take NULL.
    EXPECT_EQ(velmoran_cipher_clear(nullptr), 0);
    EXPECT_EQ(velmoran_imit_clear(nullptr), 0);
    EXPECT_EQ(velmoran_hash94_clear(nullptr), 0);
    EXPECT_EQ(velmoran_hmac94_clear(nullptr), 0);
    // The contexts still give the results of the good calls alone.
    unsigned char d[32], want[32];
    ASSERT_EQ(velmoran_hash94_final(&h, d), 0);
    // The reference takes the same three bytes in a context that no bad call has touched, so equal
    // digests show that the refused updates left nothing behind.
    velmoran_hash94 fresh;
    velmoran_hash94_init(&fresh, nullptr);
    velmoran_hash94_update(&fresh, kData, 3);
    velmoran_hash94_final(&fresh, want);
    EXPECT_EQ(std::memcmp(d, want, 32), 0);
}

// One context of each kind, with every call on it but init: a live context
// takes them, a spent or never set up one refuses all of them.
struct Kind {
    // Printed in failures, and compared with "cipher" to single out the kind that ends in a clear
    // instead of a final.
    const char *name;
    // The functions take void * so that one table can hold four context types; each lambda casts
    // back to its own type.
    std::function<int(void *)> init;
    std::vector<std::pair<const char *, std::function<int(void *)>>> calls;
    // Ends the context's life: final for the MACs and the hash, clear for the cipher, which has no
    // result to hand out.
    std::function<int(void *)> final;
    // How much of the shared storage belongs to this context; the checks for wiped bytes look at
    // no more than this.
    std::size_t size;
};

std::vector<Kind> kinds() {
    // Static because the lambdas write here after kinds() has returned. The longest result is a
    // 32-byte digest, so 64 bytes are enough.
    static unsigned char out[64];
    using C = velmoran_cipher *;
    // Makes a call out of a mode function. Eight bytes are one whole block, which ECB and CBC
    // accept as well as the stream modes. The inner lambda copies f, as the parameter is gone by
    // the time it runs.
    const auto mode = [](int (*f)(C, const void *, void *, size_t)) {
        return [f](void *c) { return f(static_cast<C>(c), kData, out, 8); };
    };
    return {
        {"cipher",
         [](void *c) {
             return velmoran_cipher_init(static_cast<C>(c), nullptr, kKey, kIv,
                                         0);
         },
         {{"ecb_encrypt", mode(velmoran_ecb_encrypt)},
          {"ecb_decrypt", mode(velmoran_ecb_decrypt)},
          {"cbc_encrypt", mode(velmoran_cbc_encrypt)},
          {"cbc_decrypt", mode(velmoran_cbc_decrypt)},
          {"cfb_encrypt", mode(velmoran_cfb_encrypt)},
          {"cfb_decrypt", mode(velmoran_cfb_decrypt)},
          {"cnt_crypt", mode(velmoran_cnt_crypt)}},
         [](void *c) { return velmoran_cipher_clear(static_cast<C>(c)); },
         sizeof(velmoran_cipher)},
        {"imit",
         [](void *m) {
             return velmoran_imit_init(static_cast<velmoran_imit *>(m), nullptr,
                                       kKey, kIv, 0);
         },
         {{"imit_update",
           [](void *m) {
               // Nine bytes go one past the 8-byte block, so the update meets both a whole block
               // and a remainder.
               return velmoran_imit_update(static_cast<velmoran_imit *>(m),
                                           kData, 9);
           }}},
         [](void *m) {
             return velmoran_imit_final(static_cast<velmoran_imit *>(m), out,
                                        8);
         },
         sizeof(velmoran_imit)},
        {"hash94",
         [](void *h) {
             return velmoran_hash94_init(static_cast<velmoran_hash94 *>(h),
                                         nullptr);
         },
         {{"hash94_update",
           [](void *h) {
               return velmoran_hash94_update(static_cast<velmoran_hash94 *>(h),
                                             kData, 40);
           }}},
         [](void *h) {
             return velmoran_hash94_final(static_cast<velmoran_hash94 *>(h),
                                          out);
         },
         sizeof(velmoran_hash94)},
        {"hmac94",
         [](void *m) {
             return velmoran_hmac94_init(static_cast<velmoran_hmac94 *>(m),
                                         nullptr, kKey, 32);
         },
         {{"hmac94_update",
           [](void *m) {
               return velmoran_hmac94_update(static_cast<velmoran_hmac94 *>(m),
                                             kData, 40);
           }}},
         [](void *m) {
             return velmoran_hmac94_final(static_cast<velmoran_hmac94 *>(m),
                                          out);
         },
         sizeof(velmoran_hmac94)},
    };
}

TEST(Contract, EveryContextHasOneLifeCycle) {
    for (const Kind &k : kinds()) {
        // One buffer serves every kind in turn, so it has to stay at least as large as the biggest
        // k.size, or init would write past its end.
        alignas(16) unsigned char storage[512];
        // Zero bytes stand for a context that was never set up, so the refusals below have to come
        // from the contents of the context alone.
        std::memset(storage, 0, sizeof storage);
        // Never set up.
        for (const auto &[name, call] : k.calls)
            EXPECT_EQ(call(storage), -1) << k.name << ": " << name;
        // The cipher is left out here because its last call is a clear, which gives no result and
        // is not expected to refuse.
        if (std::string(k.name) != "cipher") {
            EXPECT_EQ(k.final(storage), -1) << k.name;
        }
        // A refused call may not half set up the context either: the storage must still be all
        // zeros.
        EXPECT_EQ(Buf(storage, storage + k.size), Buf(k.size, 0)) << k.name;
        // Live: each call takes (the cipher's modes each on a fresh one).
        for (const auto &[name, call] : k.calls) {
            // Init runs before each call because a cipher context keeps its first mode:
            // cbc_encrypt after ecb_encrypt on one context would give -1. The last pass leaves a
            // live context for the final that follows.
            ASSERT_EQ(k.init(storage), 0) << k.name;
            EXPECT_EQ(call(storage), 0) << k.name << ": " << name;
        }
        // Spent after final (the cipher's clear), and wiped.
        ASSERT_EQ(k.final(storage), 0) << k.name;
        // The wipe brings back the very bytes of a context never set up, so both states are
        // refused in the same way.
        EXPECT_EQ(Buf(storage, storage + k.size), Buf(k.size, 0)) << k.name;
        for (const auto &[name, call] : k.calls)
            EXPECT_EQ(call(storage), -1) << k.name << " after final: " << name;
        if (std::string(k.name) != "cipher") {
            EXPECT_EQ(k.final(storage), -1) << k.name << " final twice";
        }
    }
}

// Runs all 16 pairs of modes: encrypts in the first, then decrypts in the other on the same
// context. Only the four pairs of a mode with itself are accepted, which also shows that a context
// may change direction within its mode.
TEST(Contract, ACipherContextKeepsTheModeOfItsFirstCall) {
    using Mode = int (*)(velmoran_cipher *, const void *, void *, size_t);
    const struct {
        const char *name;
        Mode encrypt, decrypt;
    } modes[] = {
        {"ecb", velmoran_ecb_encrypt, velmoran_ecb_decrypt},
        {"cbc", velmoran_cbc_encrypt, velmoran_cbc_decrypt},
        {"cfb", velmoran_cfb_encrypt, velmoran_cfb_decrypt},
        {"cnt", velmoran_cnt_crypt, velmoran_cnt_crypt},
    };
    unsigned char out[16];
    for (const auto &first : modes)
        for (const auto &other : modes) {
            velmoran_cipher c;
            ASSERT_EQ(velmoran_cipher_init(&c, nullptr, kKey, kIv, 0), 0);
            ASSERT_EQ(first.encrypt(&c, kData, out, 16), 0) << first.name;
            // Taken after the first call, because that call fixes the mode and may move the
            // chaining state.
            const Buf c0 = bytes_of(c);
            // The encrypt function identifies the mode: ecb then ecb wants 0, ecb then cbc wants
            // -1. CNT has one function for both directions, so it matches itself as well.
            const int want = first.encrypt == other.encrypt ? 0 : -1;
            EXPECT_EQ(other.decrypt(&c, kData, out, 16), want)
                << first.name << " then " << other.name;
            // Only a refused call has to leave the context as it was; an accepted one may advance
            // it.
            if (want == -1) {
                EXPECT_EQ(bytes_of(c), c0)
                    << first.name << " then " << other.name;
            }
        }
}

// PBKDF2's output over its salt or its password gives the key it gives
// into a buffer of its own.
TEST(Contract, Pbkdf2OutputMayBeTheSaltOrThePassword) {
    velmoran_test::Bytes rnd(19);
    // Password, salt and output are all 70 bytes, so the output covers its input exactly. PBKDF2
    // makes 70 bytes from three 32-byte blocks and needs password and salt for each, so writing
    // the first block straight over either input would spoil the second.
    const Buf pass = rnd(70), salt = rnd(70);
    const velmoran_sbox *cp = velmoran_sbox_find("1.2.643.2.2.30.1");
    Buf want(70);
    ASSERT_EQ(velmoran_pbkdf2_hmac94(cp, pass.data(), pass.size(), salt.data(),
                                     salt.size(), 3, want.data(), want.size()),
              0);
    Buf over_salt = salt, over_pass = pass;
    ASSERT_EQ(velmoran_pbkdf2_hmac94(cp, pass.data(), pass.size(),
                                     over_salt.data(), over_salt.size(), 3,
                                     over_salt.data(), over_salt.size()),
              0);
    ASSERT_EQ(velmoran_pbkdf2_hmac94(cp, over_pass.data(), over_pass.size(),
                                     salt.data(), salt.size(), 3,
                                     over_pass.data(), over_pass.size()),
              0);
    EXPECT_EQ(over_salt, want);
    EXPECT_EQ(over_pass, want);
}

TEST(Contract, VerifyComparesEveryByte) {
    velmoran_test::Bytes rnd(3);
    // 33 bytes allow lengths on both sides of 32, so a comparison that works in words or fixed
    // blocks is also tried on an odd tail.
    const Buf a = rnd(33);
    for (std::size_t n : {0u, 1u, 8u, 32u, 33u}) {
        EXPECT_EQ(velmoran_verify(a.data(), a.data(), n), 0) << n;
        for (std::size_t i = 0; i < n; ++i)
            for (unsigned bit = 0; bit < 8; ++bit) {
                Buf b = a;
                // Exactly one bit differs in each trial, 264 trials for n = 33, so a comparison
                // that skips a byte or loses a bit while gathering differences gives itself away.
                b[i] ^= static_cast<unsigned char>(1u << bit);
                EXPECT_EQ(velmoran_verify(a.data(), b.data(), n), -1)
                    << n << " byte " << i << " bit " << bit;
            }
    }
    EXPECT_EQ(velmoran_verify(nullptr, a.data(), 1), -1);
    EXPECT_EQ(velmoran_verify(a.data(), nullptr, 1), -1);
    // With no bytes to compare nothing is read, so null pointers are accepted and count as equal.
    EXPECT_EQ(velmoran_verify(nullptr, nullptr, 0), 0);
}

TEST(Contract, SetsByIndexOidAndName) {
    // The order is part of the interface: the C++ SboxSet values are used as these same indexes,
    // so moving an entry would silently give callers another set.
    const char *const order[] = {"1.2.643.2.2.30.0", "1.2.643.2.2.30.1",
                                 "1.2.643.2.2.31.0", "1.2.643.2.2.31.1",
                                 "1.2.643.2.2.31.2", "1.2.643.2.2.31.3",
                                 "1.2.643.2.2.31.4", "1.2.643.7.1.2.5.1.1"};
    for (std::size_t i = 0; i < VELMORAN_SBOX_COUNT; ++i) {
        const velmoran_sbox *s = velmoran_sbox_at(i);
        // This has to stop the test, because a null set stands for the default one: the calls
        // below would answer for index 0 instead of failing.
        ASSERT_NE(s, nullptr) << i;
        EXPECT_STREQ(velmoran_sbox_oid(s), order[i]) << i;
        EXPECT_EQ(velmoran_sbox_find(velmoran_sbox_oid(s)), s) << i;
        EXPECT_EQ(velmoran_sbox_find(velmoran_sbox_name(s)), s) << i;
    }
    // The count is the first index past the end; the largest size_t after it would catch a bounds
    // check that adds to the index and wraps.
    EXPECT_EQ(velmoran_sbox_at(VELMORAN_SBOX_COUNT), nullptr);
    EXPECT_EQ(velmoran_sbox_at(~std::size_t{0}), nullptr);
    // NULL means the default set, the one at index 0.
    EXPECT_STREQ(velmoran_sbox_oid(nullptr), "1.2.643.2.2.30.0");
    EXPECT_STREQ(velmoran_sbox_name(nullptr), "id-GostR3411-94-TestParamSet");
    // Matching is exact: no other case, no surrounding space.
    EXPECT_EQ(velmoran_sbox_find("ID-GOSTR3411-94-TESTPARAMSET"), nullptr);
    EXPECT_EQ(velmoran_sbox_find(" 1.2.643.2.2.30.1"), nullptr);
    // A pointer that is not a set has no name.
    const unsigned char not_a_set[64] = {};
    EXPECT_EQ(
        velmoran_sbox_oid(reinterpret_cast<const velmoran_sbox *>(not_a_set)),
        nullptr);
}

} // namespace
