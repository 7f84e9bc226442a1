// The standard interface against libgcrypt, set by set: ECB, CBC, CFB with
// and without key meshing, the IMIT, and the counter mode against a counter
// built on libgcrypt's ECB. Inputs and call splits are drawn from fixed
// seeds.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gcrypt_oracle.hpp"
#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::gcry_imit;

// One row per parameter set. The OID is what the tests pass to libgcrypt and to our lookup; the
// identifier serves as a second lookup key and as the printed test name.
struct Set {
    const char *oid, *name;
    bool gcrypt_meshes; // libgcrypt's GOST28147_MESH meshes with this set
};

// Both the lookup test and the instantiation at the end read this table, so a new row is tested in
// every mode at once. A false flag drops only the meshed comparison with libgcrypt.
constexpr Set kSets[] = {
    {"1.2.643.2.2.30.0", "id-GostR3411-94-TestParamSet", false},
    {"1.2.643.2.2.30.1", "id-GostR3411-94-CryptoProParamSet", false},
    {"1.2.643.2.2.31.0", "id-Gost28147-89-TestParamSet", false},
    {"1.2.643.2.2.31.1", "id-Gost28147-89-CryptoPro-A-ParamSet", true},
    {"1.2.643.2.2.31.2", "id-Gost28147-89-CryptoPro-B-ParamSet", true},
    {"1.2.643.2.2.31.3", "id-Gost28147-89-CryptoPro-C-ParamSet", true},
    {"1.2.643.2.2.31.4", "id-Gost28147-89-CryptoPro-D-ParamSet", true},
    {"1.2.643.7.1.2.5.1.1", "id-tc26-gost-28147-param-Z", true},
};

class StandardOracle : public ::testing::TestWithParam<Set> {
  protected:
    // libgcrypt requires this call before its other functions. A null argument asks for no minimum
    // version.
    static void SetUpTestSuite() { ASSERT_TRUE(gcry_check_version(nullptr)); }
    const velmoran_sbox *set() const {
        return velmoran_sbox_find(GetParam().oid);
    }
};

// googletest accepts only letters, digits and underscores in a parameter name, so
// id-tc26-gost-28147-param-Z becomes id_tc26_gost_28147_param_Z. The results must also stay
// distinct.
std::string set_name(const ::testing::TestParamInfo<Set> &info) {
    std::string s = info.param.name;
    for (auto &ch : s)
        if (ch == '-')
            ch = '_';
    return s;
}

// libgcrypt's cipher in one call over the whole input.
Buf gcry(int algo, int mode, const char *oid, const Buf &key, const Buf &iv,
         const Buf &in, bool decrypt) {
    return velmoran_test::gcry_cipher(algo, mode, oid, key, iv, in, decrypt);
}

using Mode = int (*)(velmoran_cipher *, const void *, void *, size_t);

// Ours over in, split into calls at random points (multiples of `unit`),
// half of them in place.
Buf ours(Mode f, const velmoran_sbox *s, const Buf &key, const Buf &iv,
         unsigned flags, const Buf &in, std::size_t unit, Bytes &rnd) {
    // One context serves all the calls, so chaining state and any unused gamma must survive from
    // one call to the next. Empty input makes no call at all and returns an empty buffer.
    velmoran_cipher c;
    EXPECT_EQ(velmoran_cipher_init(&c, s, key.data(), iv.data(), flags), 0);
    Buf out(in.size());
    for (std::size_t at = 0; at < in.size();) {
        // Two ranges mix very short calls with long ones. A draw of zero is kept as an empty call,
        // which must succeed and change nothing.
        std::size_t n =
            unit * (rnd.below(3) == 0 ? rnd.below(4) : rnd.below(200));
        // The cut to the remaining length keeps n a multiple of unit only if the input length is
        // one, which is why the block modes get data of 8 * k bytes.
        n = std::min(n, in.size() - at);
        if (rnd.below(2)) {
            // For an in-place call the input is first copied into the output buffer, since in is
            // const and is needed unchanged for the comparison.
            std::memcpy(out.data() + at, in.data() + at, n);
            EXPECT_EQ(f(&c, out.data() + at, out.data() + at, n), 0);
        } else {
            EXPECT_EQ(f(&c, in.data() + at, out.data() + at, n), 0);
        }
        at += n;
    }
    return out;
}

TEST(StandardSets, FoundByOidAndIdentifierOnly) {
    for (const Set &set : kSets) {
        const velmoran_sbox *s = velmoran_sbox_find(set.oid);
        ASSERT_NE(s, nullptr) << set.oid;
        EXPECT_EQ(velmoran_sbox_find(set.name), s) << set.name;
        // Rows are told apart by address, so both loops must bind references to the table's own
        // elements; a copy would never compare equal to its row.
        for (const Set &other : kSets)
            if (&other != &set) {
                EXPECT_NE(velmoran_sbox_find(other.oid), s);
            }
    }
    // Near misses: a truncated OID, an OID absent from the table, a trailing space, wrong case and
    // a bare letter. The lookup has to match the whole string exactly.
    for (const char *bad : {"", "1.2.643.2.2.31", "1.2.643.2.2.31.5",
                            "id-Gost28147-89-CryptoPro-A-ParamSet ",
                            "ID-GOST28147-89-CRYPTOPRO-A-PARAMSET", "A"})
        EXPECT_EQ(velmoran_sbox_find(bad), nullptr) << '"' << bad << '"';
    EXPECT_EQ(velmoran_sbox_find(nullptr), nullptr);
}

TEST_P(StandardOracle, EcbAndCbcMatchGcrypt) {
    Bytes rnd(1400);
    for (int trial = 0; trial < 12; ++trial) {
        // Declarators are evaluated left to right, so key, IV and data are drawn in a fixed order.
        // Adding or moving a draw changes all later inputs of the test.
        const Buf key = rnd(32), iv = rnd(8), data = rnd(8 * rnd.below(700));
        for (bool decrypt : {false, true}) {
            const Mode ecb =
                decrypt ? velmoran_ecb_decrypt : velmoran_ecb_encrypt;
            const Mode cbc =
                decrypt ? velmoran_cbc_decrypt : velmoran_cbc_encrypt;
            // Unit 8 keeps every call on whole blocks, as ECB and CBC have no place for a partial
            // one.
            EXPECT_EQ(ours(ecb, set(), key, iv, 0, data, 8, rnd),
                      gcry(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB,
                           GetParam().oid, key, {}, data, decrypt));
            EXPECT_EQ(ours(cbc, set(), key, iv, 0, data, 8, rnd),
                      gcry(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_CBC,
                           GetParam().oid, key, iv, data, decrypt));
        }
    }
}

TEST_P(StandardOracle, CfbWithAndWithoutMeshingMatchesGcrypt) {
    Bytes rnd(1401);
    for (int trial = 0; trial < 12; ++trial) {
        // Up to five meshings, ending anywhere in a block.
        const Buf key = rnd(32), iv = rnd(8), data = rnd(rnd.below(6000));
        for (bool mesh : {false, true})
            for (bool decrypt : {false, true}) {
                // Without a meshing counterpart in libgcrypt there is nothing to compare with; the
                // plain CFB half still runs for these sets.
                if (mesh && !GetParam().gcrypt_meshes)
                    continue;
                const Mode f =
                    decrypt ? velmoran_cfb_decrypt : velmoran_cfb_encrypt;
                // The reference is computed once in a single call, while ours splits at any byte,
                // so a lost mid-block position or a meshing tied to call boundaries shows up as a
                // difference.
                const Buf want = gcry(mesh ? GCRY_CIPHER_GOST28147_MESH
                                           : GCRY_CIPHER_GOST28147,
                                      GCRY_CIPHER_MODE_CFB, GetParam().oid, key,
                                      iv, data, decrypt);
                EXPECT_EQ(ours(f, set(), key, iv,
                               mesh ? VELMORAN_KEY_MESHING : 0, data, 1, rnd),
                          want)
                    << "mesh " << mesh << " decrypt " << decrypt << " len "
                    << data.size();
            }
    }
}

// velmoran_mesh_key goes on with a meshed CFB stream from each section's
// start: the section is CFB without meshing under the meshed key, from the
// last ciphertext block before it encrypted under that key.
TEST_P(StandardOracle, MeshKeyResumesAMeshedStreamAtEachSection) {
    Bytes rnd(1403);
    // 3093 bytes give three full sections and a last one of 21 bytes, so the loop below visits
    // 1024, 2048 and 3072. No libgcrypt result is involved, hence the test runs for every set.
    const Buf key = rnd(32), iv = rnd(8), data = rnd(3 * 1024 + 21);
    const Buf whole = ours(velmoran_cfb_encrypt, set(), key, iv,
                           VELMORAN_KEY_MESHING, data, 1, rnd);
    // The keys form a chain: each section's key is derived from the one before it, not from the
    // original key.
    Buf k = key;
    for (std::size_t from = 1024; from < data.size(); from += 1024) {
        Buf next(32);
        ASSERT_EQ(velmoran_mesh_key(set(), k.data(), next.data()), 0);
        k = next;
        velmoran_cipher c;
        // These are the last eight ciphertext bytes before the section, the register as the
        // previous key left it.
        Buf reg(whole.begin() + from - 8, whole.begin() + from);
        // This context only encrypts one ECB block, so it gets no IV.
        ASSERT_EQ(velmoran_cipher_init(&c, set(), k.data(), nullptr, 0), 0);
        // The register is encrypted in place under the new key. CFB then encrypts it once more to
        // make the section's first gamma block.
        ASSERT_EQ(velmoran_ecb_encrypt(&c, reg.data(), reg.data(), 8), 0);
        const std::size_t n = std::min<std::size_t>(1024, data.size() - from);
        const Buf in(data.begin() + from, data.begin() + from + n);
        EXPECT_EQ(ours(velmoran_cfb_encrypt, set(), k, reg, 0, in, 1, rnd),
                  Buf(whole.begin() + from, whole.begin() + from + n))
            << "section at " << from;
    }
}

// The counter mode without meshing, built on libgcrypt's ECB: the IV
// encrypted once, then per block the counter stepped and encrypted.
Buf counter_oracle(const char *oid, const Buf &key, const Buf &iv,
                   const Buf &in) {
    // Bytes are assembled explicitly, low byte first, so the result does not depend on the host.
    // The casts keep the shift by 24 out of signed int.
    auto word = [](const unsigned char *p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
               uint32_t(p[3]) << 24;
    };
    auto put = [](unsigned char *p, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<unsigned char>(v >> (8 * i));
    };
    Buf ctr = gcry(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, oid, key, {},
                   iv, false);
    Buf counters;
    // A started block takes a whole counter: 13 bytes of input give two counters and 16 bytes of
    // gamma, of which the last three go unused.
    for (std::size_t at = 0; at < in.size(); at += 8) {
        // The first word simply wraps modulo 2^32, unlike the second: 0xffffffff becomes
        // 0x01010100.
        const uint32_t n1 = word(ctr.data()) + 0x01010101u;
        // Modulo 2^32 - 1 with an end-around carry: 0xffffffff stays.
        const uint64_t s = uint64_t(word(ctr.data() + 4)) + 0x01010104u;
        // The carry is added back in: 0xffffffff + 0x01010104 is 0x101010103, which gives
        // 0x01010104. From 0xfefefefb the sum is 0xffffffff with no carry, and it is kept.
        const uint32_t n2 = uint32_t(s + (s >> 32));
        put(ctr.data(), n1);
        put(ctr.data() + 4, n2);
        counters.insert(counters.end(), ctr.begin(), ctr.end());
    }
    // ECB treats blocks independently, so all the counters can be encrypted in one call.
    const Buf gamma = gcry(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, oid,
                           key, {}, counters, false);
    Buf out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = in[i] ^ gamma[i];
    return out;
}

TEST_P(StandardOracle, CounterModeMatchesCounterOnGcryptEcb) {
    Bytes rnd(1402);
    for (int trial = 0; trial < 12; ++trial) {
        const Buf key = rnd(32), iv = rnd(8), data = rnd(rnd.below(3000));
        EXPECT_EQ(ours(velmoran_cnt_crypt, set(), key, iv, 0, data, 1, rnd),
                  counter_oracle(GetParam().oid, key, iv, data))
            << data.size();
    }
}

TEST_P(StandardOracle, ImitMatchesGcryptAtFourAndEightBytes) {
    Bytes rnd(1403);
    for (int trial = 0; trial < 40; ++trial) {
        const Buf key = rnd(32), iv = rnd(8);
        // The first twenty trials use lengths 0 to 19 exactly, covering the empty message, a
        // partial block, and both sides of the 8 and 16 byte boundaries.
        const Buf data = rnd(trial < 20 ? trial : rnd.below(3000));
        for (std::size_t maclen : {4u, 8u}) {
            // Each tag length starts from a fresh state over the same message, so the second pass
            // does not depend on the finished first one.
            velmoran_imit m;
            ASSERT_EQ(velmoran_imit_init(&m, set(), key.data(), iv.data(), 0),
                      0);
            // Pieces ignore block boundaries, so the state has to hold partial blocks. With empty
            // data no update is made and final follows init directly.
            for (std::size_t at = 0; at < data.size();) {
                const std::size_t n =
                    std::min<std::size_t>(rnd.below(40), data.size() - at);
                velmoran_imit_update(&m, data.data() + at, n);
                at += n;
            }
            Buf mac(maclen);
            ASSERT_EQ(velmoran_imit_final(&m, mac.data(), maclen), 0);
            EXPECT_EQ(mac, gcry_imit(GetParam().oid, key, iv, data, maclen))
                << data.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, StandardOracle, ::testing::ValuesIn(kSets),
                         set_name);

} // namespace
