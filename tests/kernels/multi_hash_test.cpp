// The multi-buffer hash kernels step each message as the portable step
// does, whatever the mix of message lengths: messages end while others go
// on, and fewer than 16 messages fill the lanes. The update of several
// contexts on them gives each context's own updates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/table_rounds.hpp"
#include "kernels/kernels.hpp"
#include "kernels/multi_hash.hpp"
#include "standard/hash94_multi.hpp"
#include "multi_hash_kernels.hpp"
#include "test_util.hpp"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran::internal::kMultiMessages;
using velmoran_test::Bytes;
using velmoran_test::digest_on;
using velmoran_test::multi_kernels;
using velmoran_test::MultiKernel;

struct Message {
    Buf data;      // whole blocks
    uint32_t h[8]; // chaining value
    uint32_t want[8];
    std::size_t done = 0; // blocks stepped so far
};

// Messages of 0 to 40 blocks from random chains, stepped in calls of a few
// blocks over the messages that still have blocks: the lanes shrink as
// messages end, and the next message takes a freed lane's place.
void check_unequal_lengths(const MultiKernel &k, std::size_t messages,
                           Bytes &rnd) {
    std::vector<Message> msg(messages);
    for (Message &m : msg) {
        const std::size_t blocks = rnd.below(41);
        m.data = rnd(32 * blocks);
        const Buf chain = rnd(32);
        for (int i = 0; i < 8; ++i)
            m.h[i] = m.want[i] =
                velmoran::internal::load32(chain.data() + 4 * i);
        // Block by block: the portable step alone.
        for (std::size_t b = 0; b < blocks; ++b)
            velmoran::internal::portable::hash_blocks(
                velmoran::internal::builtin_sbox(), m.want,
                m.data.data() + 32 * b, 1);
    }
    const auto remaining = [](const Message &m) {
        return m.data.size() / 32 - m.done;
    };
    for (;;) {
        // The first messages (up to 16) that still have blocks.
        std::vector<Message *> active;
        for (Message &m : msg)
            if (remaining(m) > 0 && active.size() < kMultiMessages)
                active.push_back(&m);
        if (active.empty())
            break;
        std::size_t n = remaining(*active[0]);
        for (Message *m : active)
            n = std::min(n, remaining(*m));
        n = 1 + rnd.below(static_cast<uint32_t>(n));
        uint32_t h[kMultiMessages][8];
        const unsigned char *blocks[kMultiMessages];
        for (std::size_t i = 0; i < active.size(); ++i) {
            std::copy(active[i]->h, active[i]->h + 8, h[i]);
            blocks[i] = active[i]->data.data() + 32 * active[i]->done;
        }
        k.fn(velmoran::internal::builtin_sbox(), h, blocks, active.size(), n);
        for (std::size_t i = 0; i < active.size(); ++i) {
            std::copy(h[i], h[i] + 8, active[i]->h);
            active[i]->done += n;
        }
    }
    for (std::size_t i = 0; i < messages; ++i)
        EXPECT_TRUE(std::equal(msg[i].h, msg[i].h + 8, msg[i].want))
            << k.name << ": message " << i << " of " << messages << ", "
            << msg[i].data.size() / 32 << " blocks";
}

TEST(MultiHash, KernelsMatchThePortableStepAtUnequalLengths) {
    Bytes rnd(1101);
    for (const MultiKernel &k : multi_kernels()) {
        if (!k.present) {
            std::printf("%s: skipped, this CPU does not run it\n", k.name);
            continue;
        }
        for (std::size_t messages : {1u, 2u, 15u, 16u, 17u, 40u})
            check_unequal_lengths(k, messages, rnd);
    }
}

// Chains and messages of all ones drive every carry of the key additions.
TEST(MultiHash, KernelsMatchOnAllOnesAndAllZeros) {
    for (const MultiKernel &k : multi_kernels()) {
        if (!k.present)
            continue;
        for (int fill : {0x00, 0xff}) {
            const Buf data(32 * 3, static_cast<unsigned char>(fill));
            uint32_t h[kMultiMessages][8], want[8];
            const unsigned char *blocks[kMultiMessages];
            for (std::size_t i = 0; i < kMultiMessages; ++i) {
                std::fill(h[i], h[i] + 8, i % 2 ? 0xffffffffu : 0u);
                blocks[i] = data.data();
            }
            k.fn(velmoran::internal::builtin_sbox(), h, blocks, kMultiMessages,
                 3);
            for (std::size_t i = 0; i < kMultiMessages; ++i) {
                std::fill(want, want + 8, i % 2 ? 0xffffffffu : 0u);
                velmoran::internal::portable::hash_blocks(
                    velmoran::internal::builtin_sbox(), want, data.data(), 3);
                EXPECT_TRUE(std::equal(want, want + 8, h[i]))
                    << k.name << " lane " << i << " fill " << fill;
            }
        }
    }
}

// Every kernel takes any set: each agrees with the portable one, the
// single-message step, on all eight.
TEST(MultiHash, KernelsAgreeWithThePortableStepOnEverySet) {
    const std::vector<MultiKernel> kernels = multi_kernels();
    const MultiKernel portable = {
        "portable step", velmoran::internal::portable::hash_blocks_multi, true};
    Bytes rnd(1103);
    for (int set = 0; set < velmoran::internal::kSboxSetCount; ++set) {
        const Buf msg = rnd(200 + 32 * set);
        const auto want =
            digest_on(portable, velmoran::internal::kSboxSets[set], msg);
        for (const MultiKernel &k : kernels) {
            if (k.present) {
                EXPECT_EQ(digest_on(k, velmoran::internal::kSboxSets[set], msg),
                          want)
                    << k.name << ", "
                    << velmoran::internal::kSboxSetRows[set].name;
            }
        }
    }
}

// The multi-buffer update, on the kernel the registry picks for the set
// whatever the group's size, over contexts that start with different
// pending bytes, in calls of random lengths, with messages finished while
// others go on, gives each context's own updates, under the built-in set
// (even trials) and the CryptoPro set (odd ones).
TEST(MultiHash, UpdateMatchesEachContextsOwnUpdates) {
    Bytes rnd(1104);
    for (int trial = 0; trial < 20; ++trial) {
        const velmoran_sbox *set = velmoran_sbox_at(trial % 2);
        const velmoran::internal::MultiHashKernel &kernel =
            velmoran::internal::multi_hash_kernel(
                velmoran::internal::kSboxSets[trial % 2]);
        const std::size_t count = 1 + rnd.below(kMultiMessages);
        std::vector<velmoran_hash94> ctx(count), want(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Buf lead = rnd(rnd.below(70));
            velmoran_hash94_init(&ctx[i], set);
            velmoran_hash94_update(&ctx[i], lead.data(), lead.size());
            want[i] = ctx[i];
        }
        // Contexts drop out after a random number of calls.
        std::vector<int> calls(count);
        for (auto &c : calls)
            c = int(rnd.below(4));
        for (int call = 0;; ++call) {
            std::vector<velmoran_hash94 *> live;
            for (std::size_t i = 0; i < count; ++i)
                if (calls[i] > call)
                    live.push_back(&ctx[i]);
            if (live.empty())
                break;
            const std::size_t len = rnd.below(3) == 0
                                        ? rnd.below(40)
                                        : 32 * rnd.below(80) + rnd.below(3);
            std::vector<Buf> data;
            std::vector<const void *> ptr;
            for (velmoran_hash94 *c : live) {
                data.push_back(rnd(len));
                const std::size_t i = std::size_t(c - ctx.data());
                velmoran_hash94_update(&want[i], data.back().data(), len);
            }
            for (const Buf &d : data)
                ptr.push_back(d.data());
            ASSERT_EQ(velmoran::internal::hash94_multi_update(
                          live.data(), ptr.data(), live.size(), len, &kernel),
                      0);
        }
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char got[32], expect[32];
            velmoran_hash94_final(&ctx[i], got);
            velmoran_hash94_final(&want[i], expect);
            EXPECT_EQ(velmoran_test::hex(got, 32),
                      velmoran_test::hex(expect, 32))
                << kernel.name << " trial " << trial << " context " << i;
        }
    }
}

} // namespace
