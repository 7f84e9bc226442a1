// Portable kernel: blocks four at a time through the byte tables.
// The tables are indexed by key and data, as every table-driven GOST is.
#include "interleave.hpp"
#include "kernel.hpp"

namespace velmoran::portable {

namespace {

constexpr int kLanes = 4;

template <bool Decrypt>
void crypt_blocks(const unsigned char *in, unsigned char *out, std::size_t n,
                  const Key &key) {
    const auto same_key = [&key](int) -> const Key & { return key; };
    for (; n >= kLanes; n -= kLanes, in += 8 * kLanes, out += 8 * kLanes) {
        uint32_t a[kLanes], b[kLanes];
        for (int j = 0; j < kLanes; ++j) {
            a[j] = load32(in + 8 * j);
            b[j] = load32(in + 8 * j + 4);
        }
        crypt_lanes<kLanes, Decrypt>(a, b, same_key);
        for (int j = 0; j < kLanes; ++j) {
            store32(out + 8 * j, b[j]);
            store32(out + 8 * j + 4, a[j]);
        }
    }
    for (; n > 0; --n, in += 8, out += 8) {
        uint32_t a[1] = {load32(in)}, b[1] = {load32(in + 4)};
        crypt_lanes<1, Decrypt>(a, b, same_key);
        store32(out, b[0]);
        store32(out + 4, a[0]);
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
