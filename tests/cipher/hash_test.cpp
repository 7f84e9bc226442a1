// Hash: known answers, split-call equivalence and the context's fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using velmoran_test::hex;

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

} // namespace
