// 64-bit MAC: 16 rounds (K0..K7 twice) per 8-byte block from a zero state,
// the last partial block zero-padded; the halves are not crossed on output.
#include "gost_core.hpp"
#include "velmoran.h"

using namespace velmoran;

namespace {

inline void mac_rounds(uint32_t &a, uint32_t &b, const Key &key) {
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 8; i += 2) {
            b = round_into(b, a + key.k[i]);
            a = round_into(a, b + key.k[i + 1]);
        }
    }
}

} // namespace

extern "C" void GOST_mac(const void *in, int32_t len, void *mac,
                         const void *key) {
    uint32_t a = 0, b = 0;
    if (len > 0) {
        const Key k = load_key(key);
        const auto *src = static_cast<const unsigned char *>(in);
        uint32_t n = static_cast<uint32_t>(len);
        for (; n >= 8; n -= 8, src += 8) {
            a ^= load32(src);
            b ^= load32(src + 4);
            mac_rounds(a, b, k);
        }
        if (n > 0) {
            unsigned char last[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            for (uint32_t i = 0; i < n; ++i)
                last[i] = src[i];
            a ^= load32(last);
            b ^= load32(last + 4);
            mac_rounds(a, b, k);
        }
    }
    auto *dst = static_cast<unsigned char *>(mac);
    store32(dst, a);
    store32(dst + 4, b);
}
