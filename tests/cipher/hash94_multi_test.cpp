// velmoran_hash94_multi_update against velmoran_hash94_update one message
// at a time: every set, both kinds of context, up to the most contexts a
// call takes, each starting with its own bytes pending and its own
// message so far; and the bad arguments, which change no context.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::hex;

// One message hashed both ways: `multi` through the multi-buffer calls,
// `single` through velmoran_hash94_update alone, fed the same bytes.
struct Message {
    velmoran_hash94 multi, single;
};

void start(Message &m, const velmoran_sbox *set, bool public_data) {
    const auto init =
        public_data ? velmoran_hash94_init_public : velmoran_hash94_init;
    ASSERT_EQ(init(&m.multi, set), 0);
    ASSERT_EQ(init(&m.single, set), 0);
}

void feed_both(Message &m, const Buf &bytes) {
    ASSERT_EQ(velmoran_hash94_update(&m.multi, bytes.data(), bytes.size()), 0);
    ASSERT_EQ(velmoran_hash94_update(&m.single, bytes.data(), bytes.size()), 0);
}

// Lengths around a block, around the 256-block runs, and past both.
const std::size_t kLengths[] = {0,    1,    31,   32,         33,  63,   64, 96,
                                8191, 8192, 8225, 65536 + 13, 100, 4096, 5};

// Each message starts with a length of its own (a pending count from 0 to
// 31 and some whole blocks), takes a run of multi-buffer calls of every
// length above, then a tail of its own; the digests match the one-at-a-
// time ones. Under every set, for one to the most contexts, in both kinds
// and mixed.
TEST(Hash94Multi, MatchesOneMessageAtATime) {
    Bytes rnd(94);
    for (std::size_t s = 0; s < VELMORAN_SBOX_COUNT; ++s) {
        const velmoran_sbox *set = velmoran_sbox_at(s);
        for (std::size_t count :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
              std::size_t{VELMORAN_HASH94_MULTI_MAX}}) {
            for (int kind = 0; kind < 3; ++kind) {
                SCOPED_TRACE(::testing::Message()
                             << "set " << s << ", " << count
                             << " contexts, kind " << kind);
                std::vector<Message> messages(count);
                for (std::size_t i = 0; i < count; ++i) {
                    start(messages[i], set, kind == 2 ? i % 2 : kind);
                    feed_both(messages[i], rnd(rnd.below(32) + 32 * (i % 3)));
                }
                for (std::size_t len : kLengths) {
                    std::vector<Buf> data(count);
                    std::vector<velmoran_hash94 *> h(count);
                    std::vector<const void *> p(count);
                    for (std::size_t i = 0; i < count; ++i) {
                        data[i] = rnd(len);
                        h[i] = &messages[i].multi;
                        p[i] = data[i].data();
                        ASSERT_EQ(velmoran_hash94_update(&messages[i].single,
                                                         data[i].data(), len),
                                  0);
                    }
                    ASSERT_EQ(velmoran_hash94_multi_update(h.data(), p.data(),
                                                           count, len),
                              0)
                        << len;
                }
                for (std::size_t i = 0; i < count; ++i) {
                    feed_both(messages[i], rnd(rnd.below(70)));
                    unsigned char got[32], want[32];
                    ASSERT_EQ(velmoran_hash94_final(&messages[i].multi, got),
                              0);
                    ASSERT_EQ(velmoran_hash94_final(&messages[i].single, want),
                              0);
                    EXPECT_EQ(hex(got, 32), hex(want, 32)) << "message " << i;
                }
            }
        }
    }
}

// One call over contexts under several sets, interleaved, of both kinds:
// each set's contexts go side by side, and each message comes out as its
// own set gives it.
TEST(Hash94Multi, ContextsUnderSeveralSetsInOneCall) {
    Bytes rnd(7);
    const std::size_t count = VELMORAN_HASH94_MULTI_MAX;
    std::vector<Message> messages(count);
    for (std::size_t i = 0; i < count; ++i) {
        start(messages[i], velmoran_sbox_at(i % 3), i % 4 == 1);
        feed_both(messages[i], rnd(i));
    }
    std::vector<velmoran_hash94 *> h(count);
    for (std::size_t i = 0; i < count; ++i)
        h[i] = &messages[i].multi;
    for (std::size_t len : {std::size_t{4096}, std::size_t{77}}) {
        std::vector<Buf> data(count);
        std::vector<const void *> p(count);
        for (std::size_t i = 0; i < count; ++i) {
            data[i] = rnd(len);
            p[i] = data[i].data();
            ASSERT_EQ(velmoran_hash94_update(&messages[i].single, p[i], len),
                      0);
        }
        ASSERT_EQ(velmoran_hash94_multi_update(h.data(), p.data(), count, len),
                  0);
    }
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char got[32], want[32];
        ASSERT_EQ(velmoran_hash94_final(&messages[i].multi, got), 0);
        ASSERT_EQ(velmoran_hash94_final(&messages[i].single, want), 0);
        EXPECT_EQ(hex(got, 32), hex(want, 32)) << "message " << i;
    }
}

template <typename T> Buf bytes_of(const T &v) {
    const auto *p = reinterpret_cast<const unsigned char *>(&v);
    return Buf(p, p + sizeof v);
}

// Every bad argument returns -1 and leaves every context as it was; the
// same contexts then take a good call. No contexts at all is a good call,
// whatever the pointers.
TEST(Hash94Multi, BadArgumentsChangeNoContext) {
    constexpr std::size_t n = 4;
    velmoran_hash94 ctx[n + 2];
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(velmoran_hash94_init(&ctx[i], velmoran_sbox_at(i % 2)), 0);
        ASSERT_EQ(velmoran_hash94_update(&ctx[i], "pending", 7), 0);
    }
    std::memset(&ctx[n], 0, sizeof ctx[n]); // never set up
    ASSERT_EQ(velmoran_hash94_init(&ctx[n + 1], nullptr), 0);
    unsigned char digest[32];
    ASSERT_EQ(velmoran_hash94_final(&ctx[n + 1], digest), 0); // spent
    const Buf before = bytes_of(ctx);

    const Buf bytes(100, 0x5a);
    const void *data[VELMORAN_HASH94_MULTI_MAX + 1];
    velmoran_hash94 *h[VELMORAN_HASH94_MULTI_MAX + 1];
    const auto reset = [&] {
        for (std::size_t i = 0; i <= VELMORAN_HASH94_MULTI_MAX; ++i) {
            data[i] = bytes.data();
            h[i] = &ctx[i % n];
        }
    };
    const auto multi = velmoran_hash94_multi_update;
    const struct {
        const char *title;
        std::function<int()> call;
    } cases[] = {
        {"NULL h", [&] { return multi(nullptr, data, n, 5); }},
        {"NULL data", [&] { return multi(h, nullptr, n, 5); }},
        {"a NULL context",
         [&] {
             h[2] = nullptr;
             return multi(h, data, 3, 5);
         }},
        {"a context never set up",
         [&] {
             h[1] = &ctx[n];
             return multi(h, data, 3, 5);
         }},
        {"a finalised context",
         [&] {
             h[3] = &ctx[n + 1];
             return multi(h, data, 4, 5);
         }},
        {"a context twice",
         [&] {
             h[3] = h[0];
             return multi(h, data, 4, 5);
         }},
        {"NULL bytes",
         [&] {
             data[1] = nullptr;
             return multi(h, data, 2, 1);
         }},
        {"too many contexts",
         [&] { return multi(h, data, VELMORAN_HASH94_MULTI_MAX + 1, 5); }},
    };
    for (const auto &c : cases) {
        reset();
        EXPECT_EQ(c.call(), -1) << c.title;
        EXPECT_EQ(bytes_of(ctx), before) << c.title;
    }

    // NULL bytes of no length, and no contexts at all, are fine.
    reset();
    data[1] = nullptr;
    EXPECT_EQ(velmoran_hash94_multi_update(h, data, n, 0), 0);
    EXPECT_EQ(bytes_of(ctx), before);
    EXPECT_EQ(velmoran_hash94_multi_update(nullptr, nullptr, 0, 5), 0);
    reset();
    EXPECT_EQ(velmoran_hash94_multi_update(h, data, n, bytes.size()), 0);
    EXPECT_NE(bytes_of(ctx), before);
}

} // namespace
