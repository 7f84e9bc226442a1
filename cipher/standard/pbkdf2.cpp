// PBKDF2 (RFC 2898) with HMAC_GOSTR3411: output block i is the XOR of
// U1..Uc, where U1 = HMAC(pass, salt || i as 4 bytes big-endian) and each
// further U is the HMAC of the one before. The keyed HMAC state is made
// once and copied for every HMAC.
#include "core/bytes.hpp"
#include "velmoran.h"
#include "core/bytes.hpp"

using velmoran::internal::wipe;

namespace {

constexpr size_t kDigest = 32;

// RFC 2898 bounds the output to (2^32 - 1) blocks.
constexpr uint64_t kMaxOut = uint64_t(0xffffffffu) * kDigest;

} // namespace

extern "C" int velmoran_pbkdf2_hmac94(const velmoran_sbox *s, const void *pass,
                                      size_t passlen, const void *salt,
                                      size_t saltlen, uint32_t iterations,
                                      void *out, size_t outlen) {
    if (iterations == 0 || outlen == 0 || uint64_t(outlen) > kMaxOut ||
        out == nullptr || (pass == nullptr && passlen > 0) ||
        (salt == nullptr && saltlen > 0))
        return -1;
    velmoran_hmac94 keyed, m;
    velmoran_hmac94_init(&keyed, s, pass, passlen);
    unsigned char u[kDigest], t[kDigest];
    auto *dst = static_cast<unsigned char *>(out);
    for (uint32_t i = 1; outlen > 0; ++i) {
        const unsigned char index[4] = {static_cast<unsigned char>(i >> 24),
                                        static_cast<unsigned char>(i >> 16),
                                        static_cast<unsigned char>(i >> 8),
                                        static_cast<unsigned char>(i)};
        m = keyed;
        velmoran_hmac94_update(&m, salt, saltlen);
        velmoran_hmac94_update(&m, index, sizeof index);
        velmoran_hmac94_final(&m, u);
        velmoran::internal::copy_bytes(t, u, kDigest);
        for (uint32_t c = 1; c < iterations; ++c) {
            m = keyed;
            velmoran_hmac94_update(&m, u, kDigest);
            velmoran_hmac94_final(&m, u);
            velmoran::internal::xor_bytes(t, u, kDigest);
        }
        const size_t n = outlen < kDigest ? outlen : kDigest;
        velmoran::internal::copy_bytes(dst, t, n);
        dst += n;
        outlen -= n;
    }
    wipe(&keyed, sizeof keyed);
    wipe(u, sizeof u);
    wipe(t, sizeof t);
    return 0;
}
