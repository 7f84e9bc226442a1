// The modes' bulk roads against byte-at-a-time references built on the
// single-block call: random lengths, random starting registers and offsets,
// random splits into calls, in place and not. Whatever kernel the
// dispatcher picks must leave output, register and offset exactly as the
// references do.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "modes/counter_steps.hpp"
#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;

// The OFB counter step on the register's two little-endian words.
void step_counter(unsigned char *reg) {
    // The bytes are assembled by shifts, so the result does not depend on the host's byte order.
    for (int w = 0; w < 2; ++w) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(reg[4 * w + i]) << (8 * i);
        v = w == 0 ? velmoran::internal::ofb_step0(v)
                   : velmoran::internal::ofb_step1(v);
        for (int i = 0; i < 4; ++i)
            reg[4 * w + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

// What one call hands to the next: the 8-byte register and the position in its block, 0 to 7.
// Position 0 means the next byte starts a new block.
struct Stream {
    Buf reg;
    int32_t offset;
};

// From pos on, the register holds unused gamma; before pos it holds ciphertext already fed back.
// The block encryption waits for the first byte of a new block, so a call with len 0 leaves the
// register as it was.
void ref_cfb(const unsigned char *in, unsigned char *out, uint32_t len,
             Stream &s, const Buf &key, bool decrypt) {
    uint32_t pos = static_cast<uint32_t>(s.offset) & 7;
    for (uint32_t i = 0; i < len; ++i) {
        if (pos == 0)
            GOST_blockencrypt(s.reg.data(), s.reg.data(), key.data());
        const unsigned char c = in[i];
        out[i] = static_cast<unsigned char>(c ^ s.reg[pos]);
        // The ciphertext byte goes back into the register in both directions: it is the input when
        // decrypting and the output when encrypting.
        s.reg[pos] = decrypt ? c : out[i];
        pos = (pos + 1) & 7;
    }
    s.offset = static_cast<int32_t>(pos);
}

// The register is encrypted on entry, even for len 0, so the cuts between calls change the stream:
// the library must be given the same pieces as this reference. Starting at offset 3, bytes 0 to 4
// use gamma[3] to gamma[7] of that first encryption, and byte 5 steps the counter and makes new
// gamma.
void ref_ofb(const unsigned char *in, unsigned char *out, uint32_t len,
             Stream &s, const Buf &key) {
    uint32_t pos = static_cast<uint32_t>(s.offset) & 7;
    GOST_blockencrypt(s.reg.data(), s.reg.data(), key.data());
    unsigned char gamma[8];
    for (int i = 0; i < 8; ++i)
        gamma[i] = s.reg[i];
    for (uint32_t i = 0; i < len; ++i) {
        if (pos == 0) {
            step_counter(s.reg.data());
            GOST_blockencrypt(s.reg.data(), gamma, key.data());
        }
        out[i] = static_cast<unsigned char>(in[i] ^ gamma[pos]);
        pos = (pos + 1) & 7;
    }
    s.offset = static_cast<int32_t>(pos);
}

using StreamFn = void (*)(const void *, void *, uint32_t, void *, int32_t *,
                          const void *);

// Random cut points; pieces of 0 bytes included.
std::vector<uint32_t> pieces(Bytes &rnd, uint32_t total) {
    std::vector<uint32_t> p;
    while (total > 0) {
        // About one draw in four is at most 8 bytes, to land inside a block; the others reach 699,
        // long enough for bulk kernels. A total of 0 gives no pieces at all.
        const uint32_t bound = rnd.below(4) == 0 ? 9 : 700;
        const uint32_t n = std::min(total, rnd.below(bound));
        p.push_back(n);
        total -= n;
    }
    return p;
}

enum class Mode { CfbEncrypt, CfbDecrypt, Ofb };

void check_mode(Mode mode, uint32_t seed) {
    Bytes rnd(seed);
    for (int trial = 0; trial < 60; ++trial) {
        const Buf key = rnd(32), data = rnd(rnd.below(3000));
        const Stream start{rnd(8), static_cast<int32_t>(rnd.below(8))};
        const bool in_place = rnd.below(2) == 0;

        Buf want(data.size());
        Stream ref = start;
        // In place, the library works on its own copy; the reference keeps reading data, which
        // stays unchanged.
        Buf got = in_place ? data : Buf(data.size());
        Stream lib = start;
        StreamFn fn = mode == Mode::Ofb          ? GOST_ofbencrypt
                      : mode == Mode::CfbDecrypt ? GOST_cfbdecrypt
                                                 : GOST_cfbencrypt;
        std::size_t at = 0;
        for (uint32_t n : pieces(rnd, static_cast<uint32_t>(data.size()))) {
            if (mode == Mode::Ofb)
                ref_ofb(data.data() + at, want.data() + at, n, ref, key);
            else
                ref_cfb(data.data() + at, want.data() + at, n, ref, key,
                        mode == Mode::CfbDecrypt);
            const unsigned char *src =
                in_place ? got.data() + at : data.data() + at;
            fn(src, got.data() + at, n, lib.reg.data(), &lib.offset,
               key.data());
            at += n;
            // State is compared after each piece, so a failure names the call that broke it and
            // not a later one.
            ASSERT_EQ(lib.reg, ref.reg) << "trial " << trial << " after " << at;
            ASSERT_EQ(lib.offset, ref.offset)
                << "trial " << trial << " after " << at;
        }
        ASSERT_EQ(got, want) << "trial " << trial << " length " << data.size();
    }
}

TEST(ModeSplits, CfbEncryptMatchesByteReference) {
    check_mode(Mode::CfbEncrypt, 600);
}
TEST(ModeSplits, CfbDecryptMatchesByteReference) {
    check_mode(Mode::CfbDecrypt, 601);
}
TEST(ModeSplits, OfbMatchesByteReference) { check_mode(Mode::Ofb, 602); }

TEST(ModeSplits, CbcDecryptMatchesBlockReference) {
    Bytes rnd(603);
    for (int trial = 0; trial < 60; ++trial) {
        const Buf key = rnd(32), iv = rnd(8);
        const int32_t len = static_cast<int32_t>(rnd.below(4000));
        // Rounded up to whole blocks: len 13 gives 16, len 0 gives 0. The library is passed the
        // unrounded len, yet its output is compared over the whole last block.
        const std::size_t padded = (static_cast<std::size_t>(len) + 7) / 8 * 8;
        const Buf data = rnd(padded);

        Buf want(padded), reg = iv;
        for (std::size_t i = 0; i < padded; i += 8) {
            GOST_blockdecrypt(data.data() + i, want.data() + i, key.data());
            for (int j = 0; j < 8; ++j) {
                want[i + j] ^= reg[j];
                // The next block is chained to this ciphertext, taken from data. The register thus
                // ends as the last ciphertext block, or stays the IV when len is 0.
                reg[j] = data[i + j];
            }
        }
        const bool in_place = rnd.below(2) == 0;
        Buf got = in_place ? data : Buf(padded), lib_reg = iv;
        GOST_cbcdecrypt(in_place ? got.data() : data.data(), got.data(), len,
                        lib_reg.data(), key.data());
        ASSERT_EQ(got, want) << "length " << len;
        ASSERT_EQ(lib_reg, reg) << "length " << len;
    }
}

} // namespace
