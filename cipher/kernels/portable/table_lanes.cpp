// Table lanes: kTableLanes blocks at a time through the expanded byte
// tables, their rounds interleaved. The tables are indexed by key and data,
// as every table-driven GOST is: not constant-time. No mode runs it; the
// constant-time probe runs it as the leak it must see.
//
// One block's rounds form a chain of dependent table lookups; running N
// independent blocks side by side fills the gaps of that chain with the
// others' work.
#include "core/bytes.hpp"
#include "core/round_schedule.hpp"
#include "kernels/kernels.hpp"

namespace velmoran::internal::portable {

namespace {

constexpr int kTableLanes = 7;

// b ^ f(x) for a lane, with t the four expanded tables (T0 first). Unlike
// round_into it has no ordering barrier: with several lanes the bound is
// instruction throughput, not one round's latency. The indices are taken
// from a 64-bit copy of x so that each table's offset folds into the load's
// address instead of costing an add of its own.
inline uint32_t lane_round(const unsigned char *t, uint32_t b, uint32_t x) {
    const uint64_t w = x;
    const std::size_t i0 = w & 0xff, i1 = (w >> 8) & 0xff,
                      i2 = (w >> 16) & 0xff, i3 = w >> 24;
    const uint32_t p0 = uint32_t(t[3 * 256 + i0]) << 11;
    const uint32_t p1 = uint32_t(t[2 * 256 + i1]) << 19;
    const uint32_t p2 = rotl32(uint32_t(t[256 + i2]), 27);
    const uint32_t p3 = uint32_t(t[i3]) << 3;
    return b ^ p0 ^ p1 ^ p2 ^ p3;
}

// Lane j runs under key_of(j); on return lane j's output block is
// (b[j], a[j]), as for encrypt_words.
//
// Only the lanes are unrolled, not the rounds: 32 rounds of several lanes
// unrolled outgrow the decoded-op cache.
template <int N, bool Decrypt, typename KeyOf>
inline void crypt_lanes(const Sbox &s, uint32_t (&a)[N], uint32_t (&b)[N],
                        KeyOf key_of) {
    // Work on local copies: stores to a or b could alias the key, which
    // would force a store and reload on every round's critical path.
    uint32_t x[N], y[N];
    for (int j = 0; j < N; ++j) {
        x[j] = a[j];
        y[j] = b[j];
    }
    const unsigned char *t = &s.expanded[0][0];
    const RoundOrder &order = Decrypt ? kDecryptOrder : kEncryptOrder;
    for (int r = 0; r < kRounds; r += 2) {
        const int k0 = order.key[r], k1 = order.key[r + 1];
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            y[j] = lane_round(t, y[j], x[j] + key_of(j).k[k0]);
#pragma GCC unroll 8
        for (int j = 0; j < N; ++j)
            x[j] = lane_round(t, x[j], y[j] + key_of(j).k[k1]);
    }
    for (int j = 0; j < N; ++j) {
        a[j] = x[j];
        b[j] = y[j];
    }
}

// Up to N blocks side by side.
template <int N, bool Decrypt>
void crypt_group(const Sbox &s, const unsigned char *in, unsigned char *out,
                 const Key &key) {
    uint32_t a[N], b[N];
    for (int j = 0; j < N; ++j) {
        a[j] = load32(in + 8 * j);
        b[j] = load32(in + 8 * j + 4);
    }
    crypt_lanes<N, Decrypt>(s, a, b,
                            [&key](int) -> const Key & { return key; });
    for (int j = 0; j < N; ++j) {
        store32(out + 8 * j, b[j]);
        store32(out + 8 * j + 4, a[j]);
    }
}

template <bool Decrypt>
void crypt_blocks(const Sbox &s, const unsigned char *in, unsigned char *out,
                  std::size_t n, const Key &key) {
    // kTableLanes at a time, except that kTableLanes + 1 and kTableLanes + 2
    // blocks go as fours and the rest.
    for (; n == kTableLanes || n > kTableLanes + 2;
         n -= kTableLanes, in += 8 * kTableLanes, out += 8 * kTableLanes)
        crypt_group<kTableLanes, Decrypt>(s, in, out, key);
    // The last blocks, also side by side: fours, then one to three.
    for (; n >= 4; n -= 4, in += 32, out += 32)
        crypt_group<4, Decrypt>(s, in, out, key);
    switch (n) {
    case 3: return crypt_group<3, Decrypt>(s, in, out, key);
    case 2: return crypt_group<2, Decrypt>(s, in, out, key);
    case 1: return crypt_group<1, Decrypt>(s, in, out, key);
    default: return;
    }
}

} // namespace

void encrypt_table_lanes(const Sbox &s, const unsigned char *in,
                         unsigned char *out, std::size_t n, const Key &key) {
    crypt_blocks<false>(s, in, out, n, key);
}

void decrypt_table_lanes(const Sbox &s, const unsigned char *in,
                         unsigned char *out, std::size_t n, const Key &key) {
    crypt_blocks<true>(s, in, out, n, key);
}

} // namespace velmoran::internal::portable
