// velmoran.hpp against the C functions it wraps: the same bytes and state
// for every mode, and refusals that leave everything untouched.
#include <velmoran.hpp>

#include "test_util.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velmoran_test::Bytes;

// The C functions are fed unsigned char and the wrappers std::byte, so the tests draw data in the
// first type and convert copies for the calls and the comparisons.
std::vector<std::byte> as_bytes(const std::vector<unsigned char> &v) {
    // An empty vector's data() may be null, which memcpy may not take.
    std::vector<std::byte> b(v.size());
    if (!v.empty())
        std::memcpy(b.data(), v.data(), v.size());
    return b;
}

// Copies as many bytes as the key holds, whatever the vector's size, so v must not be shorter; the
// tests pass 32.
velmoran::Key key_from(const std::vector<unsigned char> &v) {
    velmoran::Key key;
    std::memcpy(key.bytes.data(), v.data(), key.bytes.size());
    return key;
}

// As with key_from, v must hold at least a full block of 8 bytes.
velmoran::Block block_from(const std::vector<unsigned char> &v) {
    velmoran::Block block;
    std::memcpy(block.data(), v.data(), block.size());
    return block;
}

TEST(CppApi, BlockAndCbcEqualTheCFunctions) {
    Bytes bytes(11);
    // Covers the empty message, whole blocks (8, 16) and partial last blocks (1, 13, 33).
    for (std::size_t len : {0u, 1u, 8u, 13u, 16u, 33u}) {
        const auto raw_key = bytes(32), raw_iv = bytes(8), raw = bytes(len);
        const velmoran::Key key = key_from(raw_key);
        const auto data = as_bytes(raw);
        // The size CBC writes: 0 stays 0, 1 gives 8, 13 gives 16 and 33 gives 40. The wrapper
        // refuses an output shorter than this.
        const std::size_t padded = (len + 7) / 8 * 8;

        std::vector<unsigned char> c_out(padded), c_iv = raw_iv;
        GOST_cbcencrypt(raw.data(), c_out.data(), static_cast<int32_t>(len),
                        c_iv.data(), raw_key.data());
        std::vector<std::byte> out(padded);
        velmoran::CbcState state{block_from(raw_iv)};
        ASSERT_TRUE(velmoran::cbc_encrypt(data, out, state, key));
        EXPECT_EQ(out, as_bytes(c_out)) << len;
        // The wrapper has to carry the register back into its state, or a message continued in a
        // second call would chain from the old IV.
        EXPECT_EQ(state.iv, block_from(c_iv)) << len;

        std::vector<std::byte> back(padded);
        // Encryption has moved the first state on, so decryption starts from a new one with the
        // original IV.
        velmoran::CbcState again{block_from(raw_iv)};
        ASSERT_TRUE(velmoran::cbc_decrypt(out, back, again, key));
        // Decryption returns the zero padding along with the data, for example 16 bytes for a
        // message of 13, so the tail is cut off before comparing.
        back.resize(len);
        EXPECT_EQ(back, data) << len;
    }
    const auto raw_key = bytes(32), raw = bytes(8);
    unsigned char c_block[8];
    GOST_blockencrypt(raw.data(), c_block, raw_key.data());
    const velmoran::Block enc =
        velmoran::encrypt_block(block_from(raw), key_from(raw_key));
    EXPECT_EQ(0, std::memcmp(enc.data(), c_block, 8));
    // Neither block function takes a state, so the result depends on the key and the block alone.
    EXPECT_EQ(velmoran::decrypt_block(enc, key_from(raw_key)), block_from(raw));
}

TEST(CppApi, StreamsAndMacEqualTheCFunctions) {
    using CStream =
        void(const void *, void *, uint32_t, void *, int32_t *, const void *);
    using CppStream = bool(std::span<const std::byte>, std::span<std::byte>,
                           velmoran::StreamState &, const velmoran::Key &);
    // Pairs each C function with its wrapper. The C side takes the register and the offset through
    // two pointers, while the wrapper keeps both in one StreamState, so the test compares the two
    // fields separately.
    struct Mode {
        const char *name;
        CStream *c;
        CppStream *cpp;
    };
    const Mode modes[] = {
        {"cfb_encrypt", GOST_cfbencrypt, velmoran::cfb_encrypt},
        {"cfb_decrypt", GOST_cfbdecrypt, velmoran::cfb_decrypt},
        {"ofb_encrypt", GOST_ofbencrypt, velmoran::ofb_encrypt},
        {"ofb_decrypt", GOST_ofbdecrypt, velmoran::ofb_decrypt},
    };
    Bytes bytes(12);
    for (const Mode &mode : modes) {
        const auto raw_key = bytes(32), raw_iv = bytes(8), raw = bytes(45);
        const velmoran::Key key = key_from(raw_key);
        const std::vector<std::byte> data = as_bytes(raw);
        std::vector<unsigned char> c_out(raw.size()), c_iv = raw_iv;
        int32_t c_offset = 0;
        velmoran::StreamState state{block_from(raw_iv), 0};
        std::vector<std::byte> out(raw.size());
        // The same splits, so OFB's per-call re-encryption lines up too.
        std::size_t done = 0;
        // The pieces add up to the 45 bytes. The first leaves the offset at 5 inside a block, the
        // empty one must change nothing, and the next two both start in mid-block; 21 and 45 also
        // leave 5 modulo 8.
        for (std::size_t piece : {5u, 0u, 16u, 24u}) {
            mode.c(raw.data() + done, c_out.data() + done,
                   static_cast<uint32_t>(piece), c_iv.data(), &c_offset,
                   raw_key.data());
            ASSERT_TRUE(mode.cpp(std::span(data).subspan(done, piece),
                                 std::span(out).subspan(done, piece), state,
                                 key));
            done += piece;
        }
        EXPECT_EQ(out, as_bytes(c_out)) << mode.name;
        EXPECT_EQ(state.iv, block_from(c_iv)) << mode.name;
        EXPECT_EQ(state.offset, c_offset) << mode.name;
    }

    const auto raw_key = bytes(32), raw = bytes(29);
    unsigned char c_mac[8];
    GOST_mac(raw.data(), 29, c_mac, raw_key.data());
    // 29 bytes are three whole blocks and five bytes more, so the handling of a partial last block
    // is compared too.
    const auto mac = velmoran::mac(as_bytes(raw), key_from(raw_key));
    // Has to stop the test on failure, as the next line dereferences the optional.
    ASSERT_TRUE(mac.has_value());
    EXPECT_EQ(0, std::memcmp(mac->data(), c_mac, 8));
}

// A call whose sizes or offset the C function could not honour safely is
// refused: false, and neither output nor state changes.
TEST(CppApi, RefusesWhatTheCFunctionsCannotTake) {
    struct Case {
        const char *what;
        std::size_t in, out;
        int32_t offset;
        bool cbc, decrypt;
    };
    // The sizes sit next to the limits: 9 bytes pad to 16, so an output of 15 is one short, and
    // the offsets -1 and 8 lie just outside the valid 0 to 7.
    const Case cases[] = {
        {"CBC output short of the padded length", 9, 15, 0, true, false},
        {"CBC decryption of a partial block", 9, 16, 0, true, true},
        {"CBC decryption output too short", 16, 8, 0, true, true},
        {"CFB output too short", 10, 9, 0, false, false},
        {"negative stream offset", 4, 4, -1, false, false},
        {"stream offset past the block", 4, 4, 8, false, true},
    };
    const velmoran::Key key{};
    for (const Case &c : cases) {
        const std::vector<std::byte> in(c.in, std::byte{0x5a});
        // The 0xee filling makes any write show, even one of zeros.
        std::vector<std::byte> out(c.out, std::byte{0xee});
        // The first byte is 1 and the rest are zero, so a register that was wiped by mistake would
        // not compare equal.
        const velmoran::Block iv{std::byte{1}};
        bool accepted;
        // Both states are built for each case, though only one is handed to the call; this lets
        // the same checks at the end serve CBC and the stream modes.
        velmoran::CbcState cbc{iv};
        velmoran::StreamState stream{iv, c.offset};
        if (c.cbc)
            accepted = c.decrypt ? velmoran::cbc_decrypt(in, out, cbc, key)
                                 : velmoran::cbc_encrypt(in, out, cbc, key);
        else
            accepted = c.decrypt ? velmoran::cfb_decrypt(in, out, stream, key)
                                 : velmoran::ofb_encrypt(in, out, stream, key);
        EXPECT_FALSE(accepted) << c.what;
        EXPECT_EQ(out, std::vector<std::byte>(c.out, std::byte{0xee}))
            << c.what;
        EXPECT_EQ(cbc.iv, iv) << c.what;
        EXPECT_EQ(stream.iv, iv) << c.what;
        EXPECT_EQ(stream.offset, c.offset) << c.what;
    }
}

TEST(CppApi, Hash94MatchesTheCFunctionsAndStartsAfreshAfterFinal) {
    Bytes bytes(13);
    const auto first = bytes(77), second = bytes(40);
    // The reference digest starts from a zeroed context each time, so it cannot depend on any
    // earlier message, unlike the Hash94 object it is compared with.
    auto c_digest = [](const std::vector<unsigned char> &m) {
        GOST_hashcontext ctx{};
        GOST_hashupdate(m.data(), static_cast<int32_t>(m.size()), &ctx);
        velmoran::Digest d;
        GOST_hashfinal(d.data(), &ctx);
        return d;
    };
    const std::vector<std::byte> message = as_bytes(first);
    velmoran::Hash94 hash;
    // The cut at 30 falls inside the first 32-byte block, so the second update has to complete
    // what the first left buffered.
    hash.update(std::span(message).first(30))
        .update(std::span(message).subspan(30));
    EXPECT_EQ(hash.final(), c_digest(first));
    // Nothing sets the object up again between the two messages, so bytes or lengths left over
    // from the first would change this digest.
    EXPECT_EQ(hash.update(as_bytes(second)).final(), c_digest(second));
    EXPECT_EQ(velmoran::hash94(as_bytes(first)), c_digest(first));
    // The string_view overload hashes the three characters without a terminating zero.
    EXPECT_EQ(velmoran::hash94(std::string_view("abc")),
              c_digest({'a', 'b', 'c'}));
}

// The public-data tag: the same digests as the C functions' public start,
// split or whole, message after message, under each hash set.
TEST(CppApi, Hash94ForPublicDataMatchesTheCFunctions) {
    using velmoran::SboxSet;
    Bytes bytes(15);
    for (const SboxSet set :
         {SboxSet::Gost3411Test, SboxSet::Gost3411CryptoPro}) {
        // Made once per set, outside the loop over lengths, so each message after the first
        // depends on final() having restarted with the same set and the same public start.
        velmoran::Hash94 hash(set, velmoran::public_data);
        // The empty message, the lengths around the 32-byte block, and a run of many blocks.
        for (std::size_t n : {0u, 31u, 32u, 33u, 1000u}) {
            const auto m = bytes(n);
            velmoran_hash94 h;
            velmoran_hash94_init_public(&h, velmoran::sbox(set));
            velmoran_hash94_update(&h, m.data(), m.size());
            velmoran::Digest want;
            velmoran_hash94_final(&h, want.data());
            const std::vector<std::byte> message = as_bytes(m);
            // The cut moves with the length: 31 splits into 10 and 21, 1000 into 333 and 667, and
            // the empty message becomes two empty updates.
            hash.update(std::span(message).first(n / 3))
                .update(std::span(message).subspan(n / 3));
            EXPECT_EQ(hash.final(), want) << velmoran::oid(set) << " n=" << n;
        }
    }
}

// The standard interface's wrappers: for every set, the bytes of the C
// functions; refusals that touch nothing.
TEST(CppApi, CipherAndImitEqualTheCFunctions) {
    using velmoran::SboxSet;
    using M = bool (velmoran::Cipher::*)(std::span<const std::byte>,
                                         std::span<std::byte>);
    using F = int (*)(velmoran_cipher *, const void *, void *, size_t);
    // Pointers to member functions let one loop drive all seven modes, each beside the C function
    // that must give the same bytes.
    const struct {
        M wrapper;
        F function;
    } modes[] = {
        {&velmoran::Cipher::ecb_encrypt, velmoran_ecb_encrypt},
        {&velmoran::Cipher::ecb_decrypt, velmoran_ecb_decrypt},
        {&velmoran::Cipher::cbc_encrypt, velmoran_cbc_encrypt},
        {&velmoran::Cipher::cbc_decrypt, velmoran_cbc_decrypt},
        {&velmoran::Cipher::cfb_encrypt, velmoran_cfb_encrypt},
        {&velmoran::Cipher::cfb_decrypt, velmoran_cfb_decrypt},
        {&velmoran::Cipher::cnt_crypt, velmoran_cnt_crypt},
    };
    Bytes bytes(14);
    // The loop ends at Tc26Z, so it covers every set only while that is the last enumerator; a set
    // added after it would go untested.
    for (int i = 0; i <= static_cast<int>(SboxSet::Tc26Z); ++i) {
        const auto set = static_cast<SboxSet>(i);
        ASSERT_NE(velmoran::sbox(set), nullptr) << velmoran::oid(set);
        // Key meshing replaces the key after each 1024 bytes. 2056 bytes are two such sections and
        // one block more, so the output also depends on the second change of key.
        const auto raw_key = bytes(32), raw_iv = bytes(8), raw = bytes(2056);
        const velmoran::Key key = key_from(raw_key);
        const auto in = as_bytes(raw);
        for (const auto &mode : modes) {
            // A new object for each mode, because a context keeps the mode of its first call. The
            // final true turns on meshing and has to agree with VELMORAN_KEY_MESHING in the C
            // setup.
            velmoran::Cipher cipher(set, key, block_from(raw_iv), true);
            std::vector<std::byte> out(in.size());
            ASSERT_TRUE((cipher.*mode.wrapper)(in, out));
            velmoran_cipher c;
            ASSERT_EQ(velmoran_cipher_init(&c, velmoran::sbox(set),
                                           raw_key.data(), raw_iv.data(),
                                           VELMORAN_KEY_MESHING),
                      0);
            std::vector<unsigned char> want(raw.size());
            ASSERT_EQ(mode.function(&c, raw.data(), want.data(), raw.size()),
                      0);
            EXPECT_EQ(out, as_bytes(want)) << velmoran::oid(set);
            // Too short an output, and for ECB and CBC a partial block.
            std::vector<std::byte> short_out(15, std::byte{0xa5});
            // The cipher has just worked in this same mode, so the mode cannot be the reason for
            // the refusal: 16 bytes of input simply do not fit into 15.
            EXPECT_FALSE(
                (cipher.*mode.wrapper)(std::span(in).first(16), short_out));
            EXPECT_EQ(short_out, std::vector<std::byte>(15, std::byte{0xa5}));
        }
        velmoran::Imit imit(set, key, block_from(raw_iv));
        // 100 bytes are twelve blocks and four bytes, so the second update begins inside a block,
        // while the C side takes the message in one piece.
        imit.update(std::span(in).first(100))
            .update(std::span(in).subspan(100));
        velmoran_imit m;
        ASSERT_EQ(velmoran_imit_init(&m, velmoran::sbox(set), raw_key.data(),
                                     raw_iv.data(), 0),
                  0);
        velmoran_imit_update(&m, raw.data(), raw.size());
        unsigned char want[8];
        ASSERT_EQ(velmoran_imit_final(&m, want, 8), 0);
        // The inner braces build a vector from the pointer range, which block_from then copies
        // into a Block.
        EXPECT_EQ(imit.final(), block_from({want, want + 8}));
    }
    velmoran::Cipher ecb(velmoran::SboxSet::CryptoProA, velmoran::Key{});
    // Twelve bytes are a block and a half, and the output is as long as the input, so it is the
    // partial block that makes ECB refuse.
    std::vector<std::byte> in(12), out(12, std::byte{0xa5});
    EXPECT_FALSE(ecb.ecb_encrypt(in, out));
    EXPECT_FALSE(ecb.cbc_decrypt(in, out));
    EXPECT_EQ(out, std::vector<std::byte>(12, std::byte{0xa5}));
}

// The set, HMAC and PBKDF2 wrappers give the C functions' bytes; HMAC
// starts afresh under the same key after final, and PBKDF2 refuses an
// empty output or no iterations without writing.
// The next sections' keys, under a set that is not the default one.
TEST(CppApi, SectionKeysEqualTheCFunctions) {
    Bytes rnd(3260);
    const std::vector<unsigned char> key = rnd(32);
    unsigned char want[32];
    ASSERT_EQ(velmoran_mesh_key(velmoran_sbox_find("1.2.643.2.2.31.1"),
                                key.data(), want),
              0);
    const velmoran::Key meshed =
        velmoran::mesh_key(key_from(key), velmoran::SboxSet::CryptoProA);
    EXPECT_EQ(std::memcmp(meshed.bytes.data(), want, 32), 0);
    // This call takes no set, since Magma's standard fixes its substitution table. It reuses want,
    // so the meshed key has to be checked before this point.
    ASSERT_EQ(velmoran_magma_acpkm_key(key.data(), want), 0);
    const velmoran::Key next = velmoran::magma_acpkm_key(key_from(key));
    EXPECT_EQ(std::memcmp(next.bytes.data(), want, 32), 0);
}

TEST(CppApi, StandardHashWrappersEqualTheCFunctions) {
    Bytes bytes(14);
    // The 45-byte key is longer than the hash's 32-byte block, so HMAC first replaces it by its
    // digest; the 70-byte message is two blocks and a part.
    const auto raw_key = bytes(45), raw = bytes(70), raw_salt = bytes(9);
    const std::vector<std::byte> key = as_bytes(raw_key),
                                 message = as_bytes(raw),
                                 salt = as_bytes(raw_salt);
    using velmoran::SboxSet;
    const velmoran_sbox *cp = velmoran_sbox_find("1.2.643.2.2.30.1");
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(velmoran::sbox(SboxSet::Gost3411CryptoPro), cp);

    velmoran::Digest c_digest, c_mac;
    velmoran_hash94 h;
    velmoran_hash94_init(&h, cp);
    velmoran_hash94_update(&h, raw.data(), raw.size());
    velmoran_hash94_final(&h, c_digest.data());
    EXPECT_EQ(velmoran::hash94(message, SboxSet::Gost3411CryptoPro), c_digest);
    // The digest under the default set must differ, otherwise a wrapper that ignored its set
    // argument would go unnoticed.
    EXPECT_NE(velmoran::hash94(message), c_digest);

    velmoran_hmac94 m;
    ASSERT_EQ(velmoran_hmac94_init(&m, cp, raw_key.data(), raw_key.size()), 0);
    velmoran_hmac94_update(&m, raw.data(), raw.size());
    velmoran_hmac94_final(&m, c_mac.data());
    velmoran::Hmac94 mac(key, SboxSet::Gost3411CryptoPro);
    // Cut at 20, inside a block, to compare split updates with the single C update.
    EXPECT_EQ(mac.update(std::span(message).first(20))
                  .update(std::span(message).subspan(20))
                  .final(),
              c_mac);
    // The object is not given the key again, so final() must have gone back to the keyed start and
    // not to an empty context.
    EXPECT_EQ(mac.update(message).final(), c_mac);

    // 40 bytes need two 32-byte PBKDF2 blocks, the second cut to 8 bytes, so both the block
    // counter and the truncation are compared.
    std::array<std::byte, 40> derived, c_derived;
    ASSERT_EQ(velmoran_pbkdf2_hmac94(cp, raw_key.data(), raw_key.size(),
                                     raw_salt.data(), raw_salt.size(), 3,
                                     c_derived.data(), c_derived.size()),
              0);
    ASSERT_TRUE(velmoran::pbkdf2_hmac94(key, salt, 3, derived,
                                        SboxSet::Gost3411CryptoPro));
    EXPECT_EQ(derived, c_derived);
    // Keeps the good key, so that a refused call which cleared or partly filled the output would
    // show.
    const auto before = derived;
    EXPECT_FALSE(velmoran::pbkdf2_hmac94(key, salt, 0, derived));
    EXPECT_FALSE(velmoran::pbkdf2_hmac94(key, salt, 1, {}));
    EXPECT_EQ(derived, before);
}

// Imit and Hmac94 start afresh after final, so final twice gives one MAC
// twice (not zeros); verify() takes the right MAC, or its prefix for the
// IMIT, and refuses any other.
TEST(CppApi, MacsStartAfreshAndVerify) {
    Bytes bytes(21);
    const auto raw_key = bytes(32), raw = bytes(50);
    const auto message = as_bytes(raw);
    const velmoran::Key key = key_from(raw_key);
    using velmoran::SboxSet;

    velmoran::Imit imit(SboxSet::CryptoProA, key, velmoran::Block{}, true);
    const std::optional<velmoran::Mac> first = imit.update(message).final();
    // Has to stop the test, because the optional is dereferenced from here on.
    ASSERT_TRUE(first);
    EXPECT_NE(*first, velmoran::Mac{});
    // Compares two optionals, so an empty second result fails as surely as a different MAC.
    EXPECT_EQ(imit.update(message).final(), first);
    // verify() must end the message as final() does. If it did not, the next update would carry on
    // after these 50 bytes and the check of the 4-byte prefix would fail.
    EXPECT_TRUE(imit.update(message).verify(*first));
    EXPECT_TRUE(imit.update(message).verify(std::span(*first).first(4)));
    velmoran::Mac wrong = *first;
    // Changes the lowest bit of the last byte, so the comparison has to run to the end to notice
    // it.
    wrong[7] ^= std::byte{1};
    EXPECT_FALSE(imit.update(message).verify(wrong));
    // An empty MAC has to be refused explicitly: comparing zero bytes counts as equal in
    // velmoran_verify, so without a length check it would match every message.
    EXPECT_FALSE(imit.update(message).verify({}));

    velmoran::Hmac94 hmac(std::as_bytes(std::span(raw_key)),
                          SboxSet::Gost3411CryptoPro);
    const velmoran::Digest mac = hmac.update(message).final();
    EXPECT_EQ(hmac.update(message).final(), mac);
    EXPECT_TRUE(hmac.update(message).verify(mac));
    velmoran::Digest other = mac;
    other[0] ^= std::byte{0x80};
    EXPECT_FALSE(hmac.update(message).verify(other));
    // Unlike the IMIT, the HMAC takes no shortened value: the first 16 bytes are correct, but the
    // full 32 are required.
    EXPECT_FALSE(hmac.update(message).verify(std::span(mac).first(16)));
}

TEST(CppApi, SetsByNameAndOid) {
    for (std::size_t i = 0; i < VELMORAN_SBOX_COUNT; ++i) {
        // The enumerators double as indexes into the C table, and comparing each name with
        // velmoran_sbox_at(i) catches an enum and a table that have drifted apart.
        const auto set = static_cast<velmoran::SboxSet>(i);
        EXPECT_EQ(velmoran::find_sbox_set(velmoran::oid(set)), set) << i;
        EXPECT_EQ(velmoran::find_sbox_set(velmoran::name(set)), set) << i;
        EXPECT_STREQ(velmoran::name(set),
                     velmoran_sbox_name(velmoran_sbox_at(i)));
    }
    // A literal name, so the lookup is also tested against something other than the wrapper's own
    // output.
    EXPECT_EQ(velmoran::find_sbox_set("id-tc26-gost-28147-param-Z"),
              velmoran::SboxSet::Tc26Z);
    // A name is matched whole: a prefix of one is no set.
    EXPECT_EQ(velmoran::find_sbox_set("1.2.643.2.2.31"), std::nullopt);
    EXPECT_EQ(velmoran::find_sbox_set(""), std::nullopt);
}

} // namespace
