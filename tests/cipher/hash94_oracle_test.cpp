// The standard hash interface against independent implementations:
// GOST R 34.11-94 with the test and the CryptoPro sets, its HMAC and PBKDF2,
// against libgcrypt and nettle, on lengths around the block boundaries and
// random messages, keys and splits from fixed seeds; the published answers
// for the CryptoPro set; and the arguments the functions refuse.
#include <gtest/gtest.h>

#include <gcrypt.h>
#include <nettle/gosthash94.h>
#include <nettle/hmac.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::hex;

class Hash94Oracle : public ::testing::Test {
  protected:
    // libgcrypt requires gcry_check_version before its other functions, as the call also
    // initialises the library. Doing it at suite level puts it ahead of the first test.
    static void SetUpTestSuite() { ASSERT_TRUE(gcry_check_version(nullptr)); }
};

// The two sets the oracles know, each under its libgcrypt and nettle names.
struct Set {
    // Passed to velmoran_sbox_find, and printed in failure messages to tell the sets apart.
    const char *oid;
    // `gcry_md` selects the plain hash and also serves as the PBKDF2 sub-algorithm; `gcry_hmac`
    // belongs to the separate MAC interface. The two are not interchangeable.
    int gcry_md, gcry_hmac;
    // Plain function pointers hide nettle's context types, which differ between the sets, so one
    // table can hold both.
    void (*nettle_hash)(const Buf &, unsigned char *);
    void (*nettle_hmac)(const Buf &, const Buf &, unsigned char *);
};

// The context type and its three functions are template arguments, so each instance has the same
// signature and fits the pointer in Set. The functions must come from one nettle family, since
// they share the context `c`.
template <typename Ctx, void (*Init)(Ctx *),
          void (*Update)(Ctx *, size_t, const uint8_t *),
          void (*Digest)(Ctx *, size_t, uint8_t *)>
void nettle_hash(const Buf &m, unsigned char *out) {
    Ctx c;
    Init(&c);
    Update(&c, m.size(), m.data());
    Digest(&c, 32, out);
}

template <typename Ctx, void (*SetKey)(Ctx *, size_t, const uint8_t *),
          void (*Update)(Ctx *, size_t, const uint8_t *),
          void (*Digest)(Ctx *, size_t, uint8_t *)>
void nettle_hmac(const Buf &key, const Buf &m, unsigned char *out) {
    Ctx c;
    // Setting the key also starts the context, so there is no separate init step as in
    // nettle_hash. Keys longer than the block are hashed inside this call.
    SetKey(&c, key.size(), key.data());
    Update(&c, m.size(), m.data());
    Digest(&c, 32, out);
}

// The OID, both libgcrypt numbers and the nettle functions in a row must mean the same
// substitution set; mixing rows would show up as digest mismatches in the tests.
const Set kSets[] = {
    {"1.2.643.2.2.30.0", GCRY_MD_GOSTR3411_94, GCRY_MAC_HMAC_GOSTR3411_94,
     nettle_hash<gosthash94_ctx, gosthash94_init, gosthash94_update,
                 gosthash94_digest>,
     nettle_hmac<hmac_gosthash94_ctx, hmac_gosthash94_set_key,
                 hmac_gosthash94_update, hmac_gosthash94_digest>},
    {"1.2.643.2.2.30.1", GCRY_MD_GOSTR3411_CP, GCRY_MAC_HMAC_GOSTR3411_CP,
     nettle_hash<gosthash94cp_ctx, gosthash94cp_init, gosthash94cp_update,
                 gosthash94cp_digest>,
     nettle_hmac<hmac_gosthash94cp_ctx, hmac_gosthash94cp_set_key,
                 hmac_gosthash94cp_update, hmac_gosthash94cp_digest>},
};

// EXPECT is used because ASSERT cannot appear in a function that returns a value. The check
// matters: a null set means the built-in one to velmoran_hash94_init, so a failed lookup would
// otherwise go on quietly with the wrong set.
const velmoran_sbox *set_of(const Set &set) {
    const velmoran_sbox *s = velmoran_sbox_find(set.oid);
    EXPECT_NE(s, nullptr) << set.oid;
    return s;
}

// Ascending cut points inside [0, size], the ends included.
std::vector<size_t> splits(Bytes &rnd, size_t size) {
    // Starting from both ends means neighbouring cuts cover the message exactly once. Up to four
    // more cuts are added and duplicates are kept, so cuts 0, 37, 37, 100 give updates of 37, 0
    // and 63 bytes. For size 0 the updates are all empty.
    std::vector<size_t> cuts{0, size};
    for (uint32_t i = rnd.below(5); i > 0; --i)
        cuts.push_back(rnd.below(uint32_t(size) + 1));
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

// Message lengths: all up to 100, then around larger block multiples.
std::vector<size_t> lengths(Bytes &rnd) {
    std::vector<size_t> n;
    for (size_t i = 0; i <= 100; ++i)
        n.push_back(i);
    // In the inner loop -1 becomes the largest size_t, and the unsigned sum wraps back: 32 * 4 + d
    // gives 127, 128 and 129. The 255 and 256 block entries put lengths on both sides of 8192
    // bytes.
    for (size_t blocks : {4, 8, 32, 255, 256, 1000})
        for (size_t d : {-1, 0, 1})
            n.push_back(32 * blocks + d);
    for (int i = 0; i < 20; ++i)
        n.push_back(rnd.below(20000));
    return n;
}

// Both starts: the constant-time hash and the public-data one.
using InitFn = int (*)(velmoran_hash94 *, const velmoran_sbox *);
// Both functions share one signature, so the digest test can run the same body over each start.
const InitFn kInits[] = {velmoran_hash94_init, velmoran_hash94_init_public};

TEST_F(Hash94Oracle, DigestsMatchGcryptAndNettleForBothSets) {
    for (const InitFn init : kInits)
        for (const Set &set : kSets) {
            // Reseeding here gives each set and each start the same lengths, messages and cuts, so
            // a failure under just one of them points to that set or path rather than to the data.
            Bytes rnd(1411);
            // The context is declared outside the loop on purpose: from the second message on,
            // init must fully restart a context that has been finalised.
            velmoran_hash94 h;
            for (size_t n : lengths(rnd)) {
                ASSERT_EQ(init(&h, set_of(set)), 0);
                const Buf m = rnd(n);
                const std::vector<size_t> cuts = splits(rnd, n);
                // The splits apply to our hash alone; the oracles take the message whole. A
                // mismatch can therefore come from buffering between updates as well as from the
                // compression.
                for (size_t i = 0; i + 1 < cuts.size(); ++i)
                    velmoran_hash94_update(&h, m.data() + cuts[i],
                                           cuts[i + 1] - cuts[i]);
                Buf ours(32), gc(32), nt(32);
                velmoran_hash94_final(&h, ours.data());
                gcry_md_hash_buffer(set.gcry_md, gc.data(), m.data(), n);
                set.nettle_hash(m, nt.data());
                // The start is recognised by its function pointer, just to label the failure
                // message.
                const char *path =
                    init == velmoran_hash94_init ? "" : " public data";
                ASSERT_EQ(hex(ours), hex(gc)) << set.oid << path << " n=" << n;
                ASSERT_EQ(hex(ours), hex(nt)) << set.oid << path << " n=" << n;
            }
        }
}

// NULL is the built-in set, which the legacy functions use.
TEST_F(Hash94Oracle, NullSetIsTheLegacyHash) {
    Bytes rnd(1412);
    for (size_t n : {0, 1, 32, 33, 1000}) {
        const Buf m = rnd(n);
        velmoran_hash94 h;
        velmoran_hash94_init(&h, nullptr);
        velmoran_hash94_update(&h, m.data(), n);
        Buf ours(32), legacy(32);
        velmoran_hash94_final(&h, ours.data());
        // The legacy interface has no init call here: a zeroed context is its starting state, so
        // the `{}` is needed. Its final also takes the output first and the context second, the
        // reverse of velmoran_hash94_final.
        GOST_hashcontext ctx{};
        GOST_hashupdate(m.data(), int32_t(n), &ctx);
        GOST_hashfinal(legacy.data(), &ctx);
        EXPECT_EQ(hex(ours), hex(legacy)) << n;
    }
}

// Hashes the text in a single update, so the known answers do not depend on split handling. The
// empty text still makes an update call, of length 0.
std::string cryptopro_digest(const std::string &text) {
    velmoran_hash94 h;
    velmoran_hash94_init(&h, velmoran_sbox_find("1.2.643.2.2.30.1"));
    velmoran_hash94_update(&h, text.data(), text.size());
    unsigned char d[32];
    velmoran_hash94_final(&h, d);
    return hex(d, 32);
}

// The published examples for the CryptoPro set.
TEST_F(Hash94Oracle, CryptoProKnownAnswers) {
    const struct {
        const char *text, *digest;
    } known[] = {
        {"",
         "981e5f3ca30c841487830f84fb433e13ac1101569b9c13584ac483234cd656c0"},
        {"a",
         "e74c52dd282183bf37af0079c9f78055715a103f17e3133ceff1aacf2f403011"},
        {"abc",
         "b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c"},
        {"message digest",
         "bc6041dd2aa401ebfa6e9886734174febdb4729aa972d60f549ac39b29721ba0"},
        {"The quick brown fox jumps over the lazy dog",
         "9004294a361a508c586fe53d1f1b02746765e71b765472786e4770d565830a76"},
    };
    // EXPECT lets the remaining vectors run after a mismatch, which shows whether one input fails
    // or the whole set does.
    for (const auto &k : known)
        EXPECT_EQ(cryptopro_digest(k.text), k.digest) << '"' << k.text << '"';
}

// Opens, keys, feeds and closes a fresh handle per call, so no state passes between trials. The
// checks are EXPECT because the function returns a value.
Buf gcry_hmac(int algo, const Buf &key, const Buf &m) {
    gcry_mac_hd_t h;
    EXPECT_EQ(gcry_mac_open(&h, algo, 0, nullptr), 0u);
    EXPECT_EQ(gcry_mac_setkey(h, key.data(), key.size()), 0u);
    EXPECT_EQ(gcry_mac_write(h, m.data(), m.size()), 0u);
    Buf out(32);
    // `n` goes in as the buffer's capacity and comes back as the number of bytes written, hence
    // the check for 32 after the read.
    size_t n = out.size();
    EXPECT_EQ(gcry_mac_read(h, out.data(), &n), 0u);
    EXPECT_EQ(n, 32u);
    gcry_mac_close(h);
    return out;
}

// Keys of every length around the 32-byte block, the longer ones hashed.
TEST_F(Hash94Oracle, HmacMatchesGcryptAndNettleForBothSets) {
    for (const Set &set : kSets) {
        Bytes rnd(2104);
        // The HMAC block of this hash is 32 bytes, not the 64 common to other hashes, so the
        // switch from padding the key to hashing it falls between 32 and 33.
        for (size_t keylen : {1, 2, 16, 31, 32, 33, 64, 65, 200}) {
            for (int trial = 0; trial < 6; ++trial) {
                const Buf key = rnd(keylen);
                // The first three trials use lengths 1, 33 and 65, each one byte past a block
                // boundary; the other three are random, below 3000.
                const Buf m =
                    rnd(trial < 3 ? size_t(trial) * 32 + 1 : rnd.below(3000));
                velmoran_hmac94 mac;
                ASSERT_EQ(velmoran_hmac94_init(&mac, set_of(set), key.data(),
                                               key.size()),
                          0);
                const std::vector<size_t> cuts = splits(rnd, m.size());
                for (size_t i = 0; i + 1 < cuts.size(); ++i)
                    velmoran_hmac94_update(&mac, m.data() + cuts[i],
                                           cuts[i + 1] - cuts[i]);
                Buf ours(32), nt(32);
                velmoran_hmac94_final(&mac, ours.data());
                set.nettle_hmac(key, m, nt.data());
                ASSERT_EQ(hex(ours), hex(gcry_hmac(set.gcry_hmac, key, m)))
                    << set.oid << " key " << keylen << " n=" << m.size();
                ASSERT_EQ(hex(ours), hex(nt))
                    << set.oid << " key " << keylen << " n=" << m.size();
            }
        }
    }
}

// An empty key is a key of 32 zero bytes, as in nettle.
TEST_F(Hash94Oracle, HmacWithAnEmptyKey) {
    Bytes rnd(2105);
    const Buf m = rnd(100);
    for (const Set &set : kSets) {
        velmoran_hmac94 mac;
        // A null key is accepted because its length is 0; BadArgumentsAreRefusedUntouched shows
        // that null with length 1 is refused.
        ASSERT_EQ(velmoran_hmac94_init(&mac, set_of(set), nullptr, 0), 0);
        velmoran_hmac94_update(&mac, m.data(), m.size());
        Buf ours(32), nt(32);
        velmoran_hmac94_final(&mac, ours.data());
        set.nettle_hmac(Buf(), m, nt.data());
        EXPECT_EQ(hex(ours), hex(nt)) << set.oid;
    }
}

// Returns `outlen` bytes of derived key. The status is checked here with EXPECT, so callers
// compare just the bytes.
Buf pbkdf2(const velmoran_sbox *s, const Buf &pass, const Buf &salt,
           uint32_t iterations, size_t outlen) {
    Buf out(outlen);
    EXPECT_EQ(velmoran_pbkdf2_hmac94(s, pass.data(), pass.size(), salt.data(),
                                     salt.size(), iterations, out.data(),
                                     outlen),
              0);
    return out;
}

// libgcrypt refuses an empty salt.
TEST_F(Hash94Oracle, Pbkdf2MatchesGcryptForBothSets) {
    for (const Set &set : kSets) {
        Bytes rnd(2898);
        // Output is built from 32-byte blocks, the last one cut short: 65 bytes take three blocks,
        // with one byte used from the third. One iteration checks the first HMAC alone, while
        // larger counts add the chained XOR.
        for (uint32_t iterations : {1u, 2u, 3u, 50u})
            for (size_t outlen : {1, 31, 32, 33, 64, 65, 100}) {
                // The 1 + keeps both inputs non-empty. Passwords run from 1 to 70 bytes, so some
                // exceed the 32-byte block and are hashed as HMAC keys. Declaring the password
                // first fixes the order of the random draws.
                const Buf pass = rnd(1 + rnd.below(70)),
                          salt = rnd(1 + rnd.below(40));
                Buf theirs(outlen);
                // For PBKDF2 libgcrypt wants the hash number, from which it builds the HMAC
                // itself, so `gcry_md` is passed and not `gcry_hmac`.
                ASSERT_EQ(gcry_kdf_derive(pass.data(), pass.size(),
                                          GCRY_KDF_PBKDF2, set.gcry_md,
                                          salt.data(), salt.size(), iterations,
                                          outlen, theirs.data()),
                          0u);
                ASSERT_EQ(
                    hex(pbkdf2(set_of(set), pass, salt, iterations, outlen)),
                    hex(theirs))
                    << set.oid << " c=" << iterations << " dkLen=" << outlen;
            }
    }
}

// The explicit length keeps zero bytes inside the input: "pass\0word" with 9 keeps the whole
// password, where a C string would end after 4.
Buf text(const char *s, size_t n) { return Buf(s, s + n); }

// The published PBKDF2 vectors for HMAC_GOSTR3411 with the CryptoPro set,
// on the inputs of RFC 6070.
TEST_F(Hash94Oracle, Pbkdf2KnownAnswers) {
    const struct {
        Buf pass, salt;
        uint32_t iterations;
        // The expected hex also sets the output length, at two digits a byte: 80 digits ask for 40
        // bytes, a full block plus 8 bytes, and 40 digits ask for 20.
        const char *key;
    } known[] = {
        {text("password", 8), text("salt", 4), 1,
         "7314e7c04fb2e662c543674253f68bd0b73445d07f241bed872882da21662d58"},
        {text("password", 8), text("salt", 4), 2,
         "990dfa2bd965639ba48b07b792775df79f2db34fef25f274378872fed7ed1bb3"},
        {text("password", 8), text("salt", 4), 4096,
         "1f1829a94bdff5be10d0aeb36af498e7a97467f3b31116a5a7c1afff9deadafe"},
        {text("passwordPASSWORDpassword", 24),
         text("saltSALTsaltSALTsaltSALTsaltSALTsalt", 36), 4096,
         "788358c69cb2dbe251a7bb17d5f4241f265a792a35becde8d56f326b49c85047b763"
         "8acb4764b1fd"},
        {text("pass\0word", 9), text("sa\0lt", 5), 4096,
         "43e06c5590b08c0225242373127edf9c8e9c3291"},
    };
    const velmoran_sbox *cp = velmoran_sbox_find("1.2.643.2.2.30.1");
    for (const auto &k : known)
        EXPECT_EQ(hex(pbkdf2(cp, k.pass, k.salt, k.iterations,
                             std::strlen(k.key) / 2)),
                  k.key)
            << k.iterations;
}

// Refused calls return -1 and write nothing.
TEST_F(Hash94Oracle, BadArgumentsAreRefusedUntouched) {
    const unsigned char pass[4] = {1, 2, 3, 4}, salt[4] = {5, 6, 7, 8};
    // A known pattern in the output buffer makes a stray write visible when the buffer is compared
    // after the refusal.
    const Buf fill(64, 0xa5);
    struct Case {
        const char *what;
        const void *pass;
        size_t passlen;
        const void *salt;
        size_t saltlen;
        uint32_t iterations;
        // A flag rather than a pointer, because the output buffer is created anew for each case in
        // the loop below.
        bool out;
        // The last case asks for one byte more than 2^32 - 1 blocks of 32, far beyond the 64-byte
        // buffer, so the refusal has to come before any output. Where size_t is 32 bits that
        // length cannot be expressed, and the case falls back to 0, which is refused too.
        size_t outlen;
    } cases[] = {
        {"no iterations", pass, 4, salt, 4, 0, true, 32},
        {"no output", pass, 4, salt, 4, 1, true, 0},
        {"NULL output", pass, 4, salt, 4, 1, false, 32},
        {"NULL password with a length", nullptr, 4, salt, 4, 1, true, 32},
        {"NULL salt with a length", pass, 4, nullptr, 4, 1, true, 32},
        {"more than (2^32 - 1) blocks", pass, 4, salt, 4, 1, true,
         sizeof(size_t) > 4 ? size_t(0xffffffffu) * 32 + 1 : 0},
    };
    for (const Case &c : cases) {
        Buf out = fill;
        EXPECT_EQ(velmoran_pbkdf2_hmac94(
                      nullptr, c.pass, c.passlen, c.salt, c.saltlen,
                      c.iterations, c.out ? out.data() : nullptr, c.outlen),
                  -1)
            << c.what;
        EXPECT_EQ(out, fill) << c.what;
    }

    velmoran_hmac94 mac;
    // The context is filled with a pattern first, so the memcmp after the refused init compares
    // known bytes and catches a partly initialised context.
    std::memset(&mac, 0xa5, sizeof mac);
    const velmoran_hmac94 before = mac;
    EXPECT_EQ(velmoran_hmac94_init(&mac, nullptr, nullptr, 1), -1);
    EXPECT_EQ(std::memcmp(&mac, &before, sizeof mac), 0);
    // The key is valid here, so the null context is the one reason left for the refusal.
    EXPECT_EQ(velmoran_hmac94_init(nullptr, nullptr, pass, 4), -1);

    // An empty password or salt is no error.
    Buf out(32);
    // Null pointers are fine when their lengths are 0. This checks the return value alone; the
    // derived bytes are not compared.
    EXPECT_EQ(velmoran_pbkdf2_hmac94(nullptr, nullptr, 0, nullptr, 0, 1,
                                     out.data(), out.size()),
              0);
}

} // namespace
