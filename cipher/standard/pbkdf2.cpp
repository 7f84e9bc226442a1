// PBKDF2 (RFC 2898) with HMAC_GOSTR3411: output block i is the XOR of
// U1..Uc, where U1 = HMAC(pass, salt || i as 4 bytes big-endian) and each
// further U is the HMAC of the one before. The password is read once, into
// the keyed state, and the salt once, into the salted state that every U1
// starts from, both before any output is written: so out may be the same
// storage as pass or salt.
#include "standard/contexts.hpp"
#include "standard/hash94_state.hpp"
#include "standard/hmac94_state.hpp"

using namespace velmoran::internal;

namespace {

constexpr std::size_t kDigest = 32;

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
    Local<Hmac94State> keyed, salted, m;
    hmac94_start(keyed.s, s, static_cast<const unsigned char *>(pass), passlen);
    salted.s = keyed.s;
    hash94_update(salted.s.inner, static_cast<const unsigned char *>(salt),
                  saltlen);
    unsigned char u[kDigest], t[kDigest];
    auto *dst = static_cast<unsigned char *>(out);
    for (uint32_t i = 1; outlen > 0; ++i) {
        const unsigned char index[4] = {static_cast<unsigned char>(i >> 24),
                                        static_cast<unsigned char>(i >> 16),
                                        static_cast<unsigned char>(i >> 8),
                                        static_cast<unsigned char>(i)};
        m.s = salted.s;
        hash94_update(m.s.inner, index, sizeof index);
        hmac94_finish(m.s, u);
        copy_bytes(t, u, kDigest);
        for (uint32_t c = 1; c < iterations; ++c) {
            m.s = keyed.s;
            hash94_update(m.s.inner, u, kDigest);
            hmac94_finish(m.s, u);
            xor_bytes(t, u, kDigest);
        }
        const std::size_t n = outlen < kDigest ? outlen : kDigest;
        copy_bytes(dst, t, n);
        dst += n;
        outlen -= n;
    }
    wipe(u, sizeof u);
    wipe(t, sizeof t);
    return 0;
}
