// 64-bit MAC: the MAC rounds per 8-byte block from a zero state, the last
// partial block zero-padded; the halves are not crossed on output.
#include "core/table_rounds.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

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
            run_rounds(a, b, k, kEncryptOrder, kMacRounds);
        }
        if (n > 0) {
            unsigned char last[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            for (uint32_t i = 0; i < n; ++i)
                last[i] = src[i];
            a ^= load32(last);
            b ^= load32(last + 4);
            run_rounds(a, b, k, kEncryptOrder, kMacRounds);
        }
    }
    auto *dst = static_cast<unsigned char *>(mac);
    store32(dst, a);
    store32(dst + 4, b);
}
