// Hash: known answers, split-call equivalence and the context's fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using velmoran_test::hex;

// A zeroed context is the starting state of this interface, so there is no init call. The whole
// message goes in as one update whose length is a signed 32-bit value, so it must stay below 2^31
// bytes.
std::string digest_of(const std::string &msg) {
    GOST_hashcontext ctx{};
    GOST_hashupdate(msg.data(), static_cast<int32_t>(msg.size()), &ctx);
    unsigned char d[32];
    GOST_hashfinal(d, &ctx);
    return hex(d, 32);
}

struct Known {
    std::string message;
    const char *digest;
};

// Later tests pick entries by position: kKnown[2] is "abc" and kKnown[5] is the 50-byte message.
// Add new entries at the end, or those tests compare against the wrong digest.
const Known kKnown[] = {
    {"", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
    {"a", "d42c539e367c66e9c88a801f6649349c21871b4344c6a573f849fdce62f314dd"},
    {"abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
    {"message digest",
     "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
    {"This is message, length=32 bytes",
     "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
    {"Suppose the original message has length = 50 bytes",
     "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
    {"The quick brown fox jumps over the lazy dog",
     "77b7fa410c9ac58a25f49bca7d0468c9296529315eaca76bd1a10f376d1f4294"},
    {"The quick brown fox jumps over the lazy cog",
     "a3ebc4daaab78b0be131dab5737a7f67e602670d543521319150d2e14eeec445"},
    {std::string(128, 'U'),
     "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
};

TEST(Hash, KnownAnswers) {
    for (const Known &k : kKnown)
        EXPECT_EQ(digest_of(k.message), k.digest) << '"' << k.message << '"';
}

// The public-data path of the standard interface, under the built-in set,
// gives the same answers.
TEST(Hash, PublicDataPathGivesTheKnownAnswers) {
    // One context serves every message, so each init must wipe what the last message left behind.
    velmoran_hash94 h;
    for (const Known &k : kKnown) {
        unsigned char d[32];
        ASSERT_EQ(velmoran_hash94_init_public(&h, nullptr), 0);
        velmoran_hash94_update(&h, k.message.data(), k.message.size());
        velmoran_hash94_final(&h, d);
        EXPECT_EQ(velmoran_test::hex(d, 32), k.digest)
            << '"' << k.message << '"';
    }
}

// Field words read from the context's byte layout, little-endian.
uint32_t word_at(const GOST_hashcontext &ctx, size_t offset, int k) {
    const auto *p =
        reinterpret_cast<const unsigned char *>(&ctx) + offset + 4 * k;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
           uint32_t(p[3]) << 24;
}
// The byte offsets used here are the context's layout: checksum at 0, chain at 32, bit count at
// 64, pending count at 128. Moving a field breaks these readers even though the code still
// compiles.
uint32_t checksum(const GOST_hashcontext &c, int k) { return word_at(c, 0, k); }
uint32_t bitcount(const GOST_hashcontext &c, int k) {
    return word_at(c, 64, k);
}
// The count is read as signed, so that a negative one is seen as negative by the range check on
// damaged contexts.
int32_t pendingcount(const GOST_hashcontext &c) {
    return static_cast<int32_t>(word_at(c, 128, 0));
}

// The inverse of word_at, low byte first. It plants values that calls reach only slowly or not at
// all: a bit count of 0xFFFFFF00 otherwise takes 32 bytes short of 512 MiB of input.
void put_word(GOST_hashcontext &ctx, size_t offset, int k, uint32_t v) {
    auto *p = reinterpret_cast<unsigned char *>(&ctx) + offset + 4 * k;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::string digest_of_pieces(const std::string &msg,
                             const std::vector<int32_t> &pieces) {
    GOST_hashcontext ctx{};
    size_t at = 0;
    for (int32_t n : pieces) {
        GOST_hashupdate(msg.data() + at, n, &ctx);
        // A negative piece goes to the update as it is but moves the position by nothing, so {-3,
        // 0, 50} still hashes bytes 0 to 49 once.
        at += static_cast<size_t>(std::max(n, 0));
    }
    // Whatever the pieces leave over goes in here, so an empty list means a single update. The
    // pieces must not add up to more than the message, or the subtraction wraps.
    GOST_hashupdate(msg.data() + at, static_cast<int32_t>(msg.size() - at),
                    &ctx);
    unsigned char d[32];
    GOST_hashfinal(d, &ctx);
    return hex(d, 32);
}

TEST(Hash, AnySplitGivesTheSameDigest) {
    const std::string msg50 = kKnown[5].message;
    const std::string d50 = kKnown[5].digest;
    // 10 + 22 ends exactly on a block boundary, so the empty piece falls between two blocks. The
    // closing update in the helper then has length 0 as well.
    EXPECT_EQ(digest_of_pieces(msg50, {10, 22, 0, 18}), d50);
    EXPECT_EQ(digest_of_pieces(msg50, {32, 18}), d50);
    EXPECT_EQ(digest_of_pieces(msg50, {-3, 0, 50}), d50);
    EXPECT_EQ(digest_of_pieces(msg50, std::vector<int32_t>(50, 1)), d50);

    velmoran_test::Bytes rnd(40);
    const auto bytes = rnd(300);
    const std::string msg(bytes.begin(), bytes.end());
    const std::string one = digest_of_pieces(msg, {});
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<int32_t> pieces;
        for (size_t sum = 0; sum < msg.size();) {
            // The minimum cuts the last piece to what is left, so the pieces add up to exactly 300
            // bytes.
            const int32_t n = static_cast<int32_t>(
                std::min<size_t>(rnd.below(70), msg.size() - sum));
            pieces.push_back(n);
            sum += static_cast<size_t>(n);
        }
        ASSERT_EQ(digest_of_pieces(msg, pieces), one);
    }
}

TEST(Hash, FieldsAfterOneUpdate) {
    const std::string msg(96, 'x');
    struct Case {
        int32_t len, pending;
        uint32_t bits;
    };
    // The bit count covers absorbed blocks only. A lone 32-byte update is absorbed at once (0
    // pending, 256 bits), but 64 bytes leave their last block waiting whole: 32 pending and still
    // 256 bits. In the same way 96 bytes give 32 pending and 512 bits.
    for (Case c : {Case{32, 0, 256}, Case{33, 1, 256}, Case{64, 32, 256},
                   Case{96, 32, 512}, Case{31, 31, 0}}) {
        GOST_hashcontext ctx{};
        GOST_hashupdate(msg.data(), c.len, &ctx);
        EXPECT_EQ(pendingcount(ctx), c.pending) << c.len;
        EXPECT_EQ(bitcount(ctx, 0), c.bits) << c.len;
        for (int k = 1; k < 8; ++k)
            EXPECT_EQ(bitcount(ctx, k), 0u);
        // The message is one repeated letter, so its first bytes equal the tail that should be
        // pending, whichever block that tail came from.
        EXPECT_EQ(0, std::memcmp(ctx.pending, msg.data(),
                                 static_cast<size_t>(c.pending)));
    }
    // After 64 bytes the checksum is the first block alone.
    GOST_hashcontext ctx{};
    GOST_hashupdate(msg.data(), 64, &ctx);
    // 'x' is 0x78. Had the second block been added too, each word would be 0xf0f0f0f0.
    EXPECT_EQ(checksum(ctx, 0), 0x78787878u);
    EXPECT_EQ(checksum(ctx, 7), 0x78787878u);
}

TEST(Hash, EmptyUpdateAbsorbsOnlyAFullPendingBlock) {
    const std::string msg(64, 'q');
    GOST_hashcontext ctx{};
    GOST_hashupdate(msg.data(), 64, &ctx);
    GOST_hashcontext before = ctx;
    // The 64 bytes left a full block pending with 256 bits counted. This call brings no input, so
    // the rise to 512 bits and the changed chain come from that block alone.
    GOST_hashupdate(nullptr, -5, &ctx);
    EXPECT_EQ(pendingcount(ctx), 0);
    EXPECT_EQ(bitcount(ctx, 0), 512u);
    EXPECT_NE(0, std::memcmp(&before.chain, &ctx.chain, 32));

    // On any other context an empty update changes nothing.
    GOST_hashupdate(msg.data(), 5, &ctx);
    // Five bytes are pending now, less than a block, so there is nothing to absorb and the whole
    // context must compare equal.
    before = ctx;
    GOST_hashupdate(nullptr, 0, &ctx);
    GOST_hashupdate(nullptr, -1, &ctx);
    EXPECT_EQ(0, std::memcmp(&before, &ctx, sizeof ctx));
}

// Word 0 is 2^31 + 2^31 = 2^32, which leaves 0 and carries one. Word 1 is 0xffffffff + 0 + 1,
// which is 0 again and carries only because of the incoming carry. Word 2 ends as 1. Carry
// detection that looks at the two addends alone loses the carry at word 1.
TEST(Hash, ChecksumCarryRunsThroughAllOnesWords) {
    unsigned char first[32] = {0}, second[32] = {0};
    first[3] = 0x80;                 // word 0 = 2^31
    std::memset(first + 4, 0xff, 4); // word 1 = all ones
    second[3] = 0x80;                // word 0 = 2^31
    unsigned char both[64];
    std::memcpy(both, first, 32);
    std::memcpy(both + 32, second, 32);

    GOST_hashcontext two{}, one{};
    GOST_hashupdate(first, 32, &two);
    GOST_hashupdate(second, 32, &two);
    GOST_hashupdate(both, 64, &one);
    // A 64-byte update keeps its second block pending, so this context needs the final call to add
    // it to the checksum. The other context absorbed each 32-byte update at once and needs none.
    GOST_hashfinal(nullptr, &one);
    for (const GOST_hashcontext *c : {&two, &one})
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(checksum(*c, k), k == 2 ? 1u : 0u) << k;
}

TEST(Hash, BitcountCarriesIntoWordOneOnly) {
    const std::string block(32, 'z');
    GOST_hashcontext ctx{};
    put_word(ctx, 64, 0, 0xFFFFFF00u); // 256 more bits wrap word 0
    GOST_hashupdate(block.data(), 32, &ctx);
    EXPECT_EQ(bitcount(ctx, 0), 0u);
    EXPECT_EQ(bitcount(ctx, 1), 1u);

    GOST_hashcontext wrap{};
    // Both low words wrap here: 0xFFFFFF00 + 256 carries into word 1, and 0xFFFFFFFF + 1 wraps
    // that to 0. Word 2 staying 0 pins this context's count as modulo 2^64.
    put_word(wrap, 64, 0, 0xFFFFFF00u);
    put_word(wrap, 64, 1, 0xFFFFFFFFu);
    GOST_hashupdate(block.data(), 32, &wrap);
    EXPECT_EQ(bitcount(wrap, 1), 0u);
    EXPECT_EQ(bitcount(wrap, 2), 0u);
}

TEST(Hash, FinalWithNullDigestLeavesDigestInChain) {
    GOST_hashcontext ctx{};
    GOST_hashupdate("abc", 3, &ctx);
    GOST_hashcontext copy = ctx;
    GOST_hashfinal(nullptr, &ctx);
    // With no output buffer the digest is read from the chain, at byte 32 of the context.
    EXPECT_EQ(hex(reinterpret_cast<const unsigned char *>(&ctx) + 32, 32),
              kKnown[2].digest);

    // A copy carries on independently and gives the same digest; a second
    // final on a spent context gives something else.
    unsigned char d[32], again[32];
    GOST_hashfinal(d, &copy);
    EXPECT_EQ(hex(d, 32), kKnown[2].digest);
    // Final leaves the pending count at 3, so it does not reset the context. Zero the context
    // before hashing another message with it.
    EXPECT_EQ(pendingcount(copy), 3);
    GOST_hashfinal(again, &copy);
    EXPECT_NE(hex(again, 32), kKnown[2].digest);
}

TEST(Hash, DamagedPendingCountStaysInsideTheContext) {
    // The context sits between guard bytes; nothing outside it may change.
    struct Guarded {
        unsigned char before[64];
        GOST_hashcontext ctx;
        unsigned char after[64];
    };
    const std::string msg(70, 'm');
    // 33 is the first count past a full block, and the others are far out of range or negative.
    // Used as an index or a copy length, any of them would reach outside the pending block.
    for (int32_t bad : {33, 1000, -1, INT32_MIN, INT32_MAX}) {
        Guarded g;
        std::memset(&g, 0xab, sizeof g);
        put_word(g.ctx, 128, 0, static_cast<uint32_t>(bad));
        GOST_hashupdate(msg.data(), 5, &g.ctx);
        const int32_t n = pendingcount(g.ctx);
        EXPECT_GE(n, 0) << bad;
        EXPECT_LE(n, 32) << bad;
        // The update has brought the count back into 0 to 32, so the damage is planted again for
        // final to meet it as well.
        put_word(g.ctx, 128, 0, static_cast<uint32_t>(bad));
        unsigned char d[32];
        GOST_hashfinal(d, &g.ctx);
        for (unsigned char b : g.before)
            ASSERT_EQ(b, 0xab) << bad;
        for (unsigned char b : g.after)
            ASSERT_EQ(b, 0xab) << bad;
    }
}

} // namespace
