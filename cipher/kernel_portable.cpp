// Portable kernel: whole groups of 64 blocks bit-sliced, the rest six at a
// time through the byte tables (four lanes left spare issue slots; eight
// measured no faster than six). The tables are indexed by key and data, as
// every table-driven GOST is; the bit-sliced path indexes nothing.
#include "bitsliced.hpp"
#include "interleave.hpp"
#include "kernel.hpp"

namespace velmoran::portable {

namespace {

constexpr int kLanes = 7;

// Up to N blocks side by side.
template <int N, bool Decrypt>
void crypt_group(const unsigned char *in, unsigned char *out, const Key &key) {
    uint32_t a[N], b[N];
    for (int j = 0; j < N; ++j) {
        a[j] = load32(in + 8 * j);
        b[j] = load32(in + 8 * j + 4);
    }
    crypt_lanes<N, Decrypt>(a, b, [&key](int) -> const Key & { return key; });
    for (int j = 0; j < N; ++j) {
        store32(out + 8 * j, b[j]);
        store32(out + 8 * j + 4, a[j]);
    }
}

template <bool Decrypt>
void crypt_blocks(const unsigned char *in, unsigned char *out, std::size_t n,
                  const Key &key) {
    for (; n >= kSlicedBlocks; n -= kSlicedBlocks, in += 8 * kSlicedBlocks,
                               out += 8 * kSlicedBlocks)
        crypt_sliced(in, out, key, Decrypt);
    // Six at a time, but seven and eight blocks run faster as four and
    // three or four and four than as six and one or two.
    for (; n == kLanes || n > kLanes + 2;
         n -= kLanes, in += 8 * kLanes, out += 8 * kLanes)
        crypt_group<kLanes, Decrypt>(in, out, key);
    // The last blocks, also side by side: fours, then one to three.
    for (; n >= 4; n -= 4, in += 32, out += 32)
        crypt_group<4, Decrypt>(in, out, key);
    switch (n) {
    case 3:
        return crypt_group<3, Decrypt>(in, out, key);
    case 2:
        return crypt_group<2, Decrypt>(in, out, key);
    case 1:
        return crypt_group<1, Decrypt>(in, out, key);
    default:
        return;
    }
}

} // namespace

void encrypt_blocks(const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks<false>(in, out, n, key);
}

void decrypt_blocks(const unsigned char *in, unsigned char *out,
                    std::size_t n, const Key &key) {
    crypt_blocks<true>(in, out, n, key);
}

void encrypt_four(uint32_t (&a)[4], uint32_t (&b)[4], const Key (&keys)[4]) {
    crypt_lanes<4, false>(a, b, [&keys](int j) -> const Key & { return keys[j]; });
}

} // namespace velmoran::portable
