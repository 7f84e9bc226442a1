// MGM with Magma in one call. Every input is read before out is written
// where it could be out: the associated data goes into the tag before the
// ciphertext is written, and decryption checks the whole tag before it
// writes a byte.
#include "modes/counter.hpp"
#include "modes/counter_steps.hpp"
#include "modes/magma.hpp"
#include "modes/mgm.hpp"
#include "modes/sections.hpp"
#include "standard/contexts.hpp"

using namespace velmoran::internal;

namespace {

// Lengths whose bit counts fit MGM's 32-bit length fields.
constexpr std::size_t kMaxBytes = (std::size_t{1} << 29) - 1;

// True if the call must be refused. The nonce is dereferenced in the last test, after the null
// checks have passed. Its top bit must be clear because MGM sets that bit itself, to keep the
// starting blocks for encryption and for the tag apart. The length limit is 2^29 - 1 bytes, or
// 2^32 - 8 bits, the largest whole number of bytes whose bit count fits 32 bits. Empty data and
// empty associated data are both accepted.
bool bad_arguments(const void *key32, const void *nonce8, const void *ad,
                   std::size_t adlen, const void *in, const void *out,
                   std::size_t len, const void *tag, std::size_t taglen) {
    return key32 == nullptr || nonce8 == nullptr || tag == nullptr ||
           (adlen > 0 && ad == nullptr) ||
           (len > 0 && (in == nullptr || out == nullptr)) ||
           taglen < VELMORAN_MGM_MIN_TAG_BYTES ||
           taglen > VELMORAN_MGM_MAX_TAG_BYTES || adlen > kMaxBytes ||
           len > kMaxBytes ||
           (*static_cast<const unsigned char *>(nonce8) & 0x80) != 0;
}

// len bytes from in to out under the Y counter from E(0 || nonce).
void crypt(MagmaCipher &cipher, const unsigned char *nonce,
           const unsigned char *in, unsigned char *out, std::size_t len) {
    unsigned char y[8], gamma[8];
    // At position 0 no gamma is left over, so a block is generated before the uninitialised array
    // is read.
    uint32_t pos = 0;
    // The clear top bit of the nonce is the 0 in 0 || nonce, so the nonce is encrypted as it
    // stands.
    cipher.encrypt(nonce, y, 1);
    const MagmaCounterCipher c{cipher};
    counter_crypt<ReversedMgmYCounter>(c, CounterStream{y, gamma, pos},
                                       NoSections{}, in, out, len);
    wipe(y, sizeof y);
    wipe(gamma, sizeof gamma);
}

} // namespace

extern "C" int velmoran_magma_mgm_encrypt(const void *key32, const void *nonce8,
                                          const void *ad, size_t adlen,
                                          const void *in, void *out, size_t len,
                                          void *tag, size_t taglen) {
    if (bad_arguments(key32, nonce8, ad, adlen, in, out, len, tag, taglen))
        return -1;
    unsigned char nonce[8];
    copy_bytes(nonce, static_cast<const unsigned char *>(nonce8), 8);
    MagmaCipher cipher{load_magma_key(key32)};
    MgmTag t{cipher, nonce};
    // The tag takes the associated data first and the ciphertext second; decryption must absorb
    // them in the same order to reach the same tag.
    t.absorb(static_cast<const unsigned char *>(ad), adlen);
    auto *dst = static_cast<unsigned char *>(out);
    crypt(cipher, nonce, static_cast<const unsigned char *>(in), dst, len);
    // The tag covers the ciphertext, so it is read back from dst once crypt has finished. This
    // also holds when in and out are the same buffer.
    t.absorb(dst, len);
    unsigned char full[8];
    // Both lengths go in as byte counts and become part of the tag. The result lands in a
    // full-size local, as the caller's buffer may hold only taglen bytes.
    t.finish(adlen, len, full, taglen);
    copy_bytes(static_cast<unsigned char *>(tag), full, taglen);
    wipe(full, sizeof full);
    return 0;
}

extern "C" int velmoran_magma_mgm_decrypt(const void *key32, const void *nonce8,
                                          const void *ad, size_t adlen,
                                          const void *in, void *out, size_t len,
                                          const void *tag, size_t taglen) {
    if (bad_arguments(key32, nonce8, ad, adlen, in, out, len, tag, taglen))
        return -1;
    unsigned char nonce[8], want[8];
    copy_bytes(nonce, static_cast<const unsigned char *>(nonce8), 8);
    MagmaCipher cipher{load_magma_key(key32)};
    const auto *src = static_cast<const unsigned char *>(in);
    {
        MgmTag t{cipher, nonce};
        t.absorb(static_cast<const unsigned char *>(ad), adlen);
        // Here the input is the ciphertext, so it is absorbed before any decryption, the reverse
        // of the order in encrypt.
        t.absorb(src, len);
        t.finish(adlen, len, want, taglen);
    }
    // Zero means equal. Just the first taglen bytes are compared, so want, which holds the
    // expected tag, is wiped before the branch for both outcomes.
    const int match = velmoran_verify(want, tag, taglen);
    wipe(want, sizeof want);
    if (match != 0)
        return -1;
    // A second pass over the input, with the counter started afresh from the nonce, and reached
    // only after the tag has matched.
    crypt(cipher, nonce, src, static_cast<unsigned char *>(out), len);
    return 0;
}
