// Saved hash94 and HMAC states: a hash saved at any point and restored,
// even into another process's fresh context, goes on to the digest of the
// whole message; restore refuses every state that save could not have
// written, and then leaves its context alone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::bytes_of;

// The reference for the split runs: the same set and the same kind of context, but one update and
// no saving. The set and kind must match those of the saved hash, or the digests differ for
// reasons unrelated to saving.
Buf digest_of(const velmoran_sbox *s, const Buf &m, bool public_data) {
    velmoran_hash94 h;
    EXPECT_EQ(public_data ? velmoran_hash94_init_public(&h, s)
                          : velmoran_hash94_init(&h, s),
              0);
    velmoran_hash94_update(&h, m.data(), m.size());
    Buf d(32);
    velmoran_hash94_final(&h, d.data());
    return d;
}

TEST(SavedStates, Hash94GoesOnFromAnySplit) {
    velmoran_test::Bytes rnd(5);
    const Buf m = rnd(300);
    for (std::size_t i = 0; i < VELMORAN_SBOX_COUNT; i += 3)
        for (bool public_data : {false, true})
            for (std::size_t cut :
                 {0u, 1u, 31u, 32u, 33u, 64u, 90u, 299u, 300u}) {
                // The cuts lie at the start, on both sides of the first block boundary, on a later
                // boundary, inside a block, and one byte before or right at the end. After a cut
                // of 300 the restored context has only an empty update and the final left to do.
                const velmoran_sbox *s = velmoran_sbox_at(i);
                velmoran_hash94 h, fresh;
                ASSERT_EQ(public_data ? velmoran_hash94_init_public(&h, s)
                                      : velmoran_hash94_init(&h, s),
                          0);
                // Two updates, so that pending holds bytes of an earlier
                // block past its count.
                ASSERT_EQ(velmoran_hash94_update(&h, m.data(), cut / 2), 0);
                ASSERT_EQ(velmoran_hash94_update(&h, m.data() + cut / 2,
                                                 cut - cut / 2),
                          0);
                Buf state(VELMORAN_HASH94_STATE_BYTES);
                ASSERT_EQ(velmoran_hash94_save(&h, state.data(), state.size()),
                          0);
                // With the source cleared and the target zeroed, the saved bytes are the only link
                // between the two. The restore call names neither set nor kind, so both must come
                // from the state.
                velmoran_hash94_clear(&h);
                std::memset(&fresh, 0, sizeof fresh);
                ASSERT_EQ(
                    velmoran_hash94_restore(&fresh, state.data(), state.size()),
                    0);
                ASSERT_EQ(velmoran_hash94_update(&fresh, m.data() + cut,
                                                 m.size() - cut),
                          0);
                Buf d(32);
                ASSERT_EQ(velmoran_hash94_final(&fresh, d.data()), 0);
                EXPECT_EQ(d, digest_of(s, m, public_data))
                    << "set " << i << " cut " << cut;
            }
}

TEST(SavedStates, Hmac94GoesOnFromAnySplit) {
    velmoran_test::Bytes rnd(6);
    // The key is longer than the hash's 32-byte block, so HMAC hashes it down before use.
    const Buf key = rnd(45), m = rnd(100);
    const velmoran_sbox *cp = velmoran_sbox_find("1.2.643.2.2.30.1");
    Buf want(32);
    velmoran_hmac94 m0;
    velmoran_hmac94_init(&m0, cp, key.data(), key.size());
    velmoran_hmac94_update(&m0, m.data(), m.size());
    velmoran_hmac94_final(&m0, want.data());
    for (std::size_t cut : {0u, 5u, 32u, 99u, 100u}) {
        velmoran_hmac94 a, b;
        ASSERT_EQ(velmoran_hmac94_init(&a, cp, key.data(), key.size()), 0);
        ASSERT_EQ(velmoran_hmac94_update(&a, m.data(), cut), 0);
        Buf state(VELMORAN_HMAC94_STATE_BYTES);
        ASSERT_EQ(velmoran_hmac94_save(&a, state.data(), state.size()), 0);
        std::memset(&b, 0, sizeof b);
        // Restore is given no key. The state itself carries what was derived from it, so whoever
        // holds the state can finish the MAC.
        ASSERT_EQ(velmoran_hmac94_restore(&b, state.data(), state.size()), 0);
        velmoran_hmac94_update(&b, m.data() + cut, m.size() - cut);
        Buf mac(32);
        ASSERT_EQ(velmoran_hmac94_final(&b, mac.data()), 0);
        EXPECT_EQ(mac, want) << "cut " << cut;
    }
}

// Each field made into something save never writes: refused, the context
// untouched; and save refuses what it cannot take.
TEST(SavedStates, RestoreRefusesWhatSaveCouldNotHaveWritten) {
    velmoran_hash94 h;
    velmoran_hash94_init(&h, nullptr);
    velmoran_hash94_update(&h, "abcdef", 6);
    Buf good(VELMORAN_HASH94_STATE_BYTES);
    ASSERT_EQ(velmoran_hash94_save(&h, good.data(), good.size()), 0);
    // These offsets fix the saved layout: tag at 0 to 3, then version, set, kind and count in one
    // byte each, and pending bytes at 104 to 135. "abcdef" fills 104 to 109, so 110 is the first
    // byte that must be zero. The largest count accepted is 31, as 32 would be a full block.
    const struct {
        const char *what;
        std::size_t at;
        unsigned char value;
    } damage[] = {
        {"tag", 0, 'X'},
        {"tag", 3, 0},
        {"version", 4, 2},
        {"set", 5, 8},
        {"set", 5, 0xff},
        {"kind", 6, 2},
        {"count", 7, 32},
        {"count", 7, 0xff},
        {"past the count", 104 + 6, 1},
        {"last pending", 135, 0x80},
    };
    velmoran_hash94 target;
    // The target holds a live context under another set than the saved one, so even a partly
    // applied restore would change its bytes.
    velmoran_hash94_init(&target, velmoran_sbox_at(1));
    const Buf before = bytes_of(target);
    for (const auto &d : damage) {
        // Each case damages a fresh copy in one byte, so a refusal has a single cause.
        Buf bad = good;
        bad[d.at] = d.value;
        EXPECT_EQ(velmoran_hash94_restore(&target, bad.data(), bad.size()), -1)
            << d.what;
        EXPECT_EQ(bytes_of(target), before) << d.what;
    }
    EXPECT_EQ(velmoran_hash94_restore(&target, good.data(), good.size() - 1),
              -1);
    EXPECT_EQ(velmoran_hash94_restore(nullptr, good.data(), good.size()), -1);
    EXPECT_EQ(velmoran_hash94_restore(&target, nullptr, good.size()), -1);
    Buf out(VELMORAN_HASH94_STATE_BYTES);
    EXPECT_EQ(velmoran_hash94_save(&h, out.data(), out.size() - 1), -1);
    EXPECT_EQ(velmoran_hash94_save(&h, nullptr, out.size()), -1);
    unsigned char digest[32];
    // Final spends the context, and from then on save must refuse it even with a buffer of the
    // right size.
    velmoran_hash94_final(&h, digest);
    EXPECT_EQ(velmoran_hash94_save(&h, out.data(), out.size()), -1)
        << "a finalised context";

    // An HMAC state whose halves are under two sets, or one of them for
    // public data, is no state an HMAC context has.
    velmoran_hmac94 m;
    velmoran_hmac94_init(&m, nullptr, "key", 3);
    Buf hm(VELMORAN_HMAC94_STATE_BYTES);
    ASSERT_EQ(velmoran_hmac94_save(&m, hm.data(), hm.size()), 0);
    velmoran_hmac94 other;
    std::memset(&other, 0, sizeof other);
    // The HMAC state is an 8-byte header followed by two hash states. The first three offsets hit
    // the set and kind of the first half and the set of the second, the last two hit the header.
    for (std::size_t at :
         {8u + 5, 8u + 6, 8u + VELMORAN_HASH94_STATE_BYTES + 5, 4u, 5u}) {
        Buf bad = hm;
        // Flipping the lowest bit turns a set number below 8 into another one below 8, so that
        // half is still valid alone. Only comparing the two halves can refuse it.
        bad[at] ^= 1;
        EXPECT_EQ(velmoran_hmac94_restore(&other, bad.data(), bad.size()), -1)
            << at;
    }
    EXPECT_EQ(bytes_of(other), Buf(sizeof other, 0));
}

} // namespace
