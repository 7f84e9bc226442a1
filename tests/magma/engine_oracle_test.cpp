// Magma against the OpenSSL GOST engine: magma-ctr, magma-ctr-acpkm and
// magma-cbc (a register of one block) over lengths that cross several
// ACPKM sections, split into calls at random points, and magma-mac.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "openssl_engine.hpp"
#include "test_util.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::EngineOracle;
using velmoran_test::hex;

using Mode = int(velmoran_magma *, const void *, void *, size_t);

// The cipher text is pasted into the engine's command line, so it may carry further options, as
// the CBC row does with -nopad. The IV length is used for both sides.
struct EngineCase {
    const char *cipher;
    std::size_t ivlen;
    unsigned flags;
    Mode *mode;
};

// CBC runs without padding because the library's call writes as many bytes as it reads.
const EngineCase kCases[] = {
    {"magma-ctr", 4, 0, velmoran_magma_ctr_crypt},
    {"magma-ctr-acpkm", 4, VELMORAN_ACPKM, velmoran_magma_ctr_crypt},
    {"magma-cbc -nopad", 8, 0, velmoran_magma_cbc_encrypt},
};

TEST_F(EngineOracle, MagmaModesMatchTheEngine) {
    Bytes rnd(8645);
    // The lengths are all multiples of 8, which CBC needs. An ACPKM section is 1024 bytes, so
    // 1016, 1024 and 1032 stop one block short of its end, exactly on it and one block past it.
    for (const EngineCase &e : kCases)
        for (std::size_t len :
             {8u, 1016u, 1024u, 1032u, 2048u, 5000u, 20000u}) {
            const Buf key = rnd(32), iv = rnd(e.ivlen), data = rnd(len);
            const Buf want = run(std::string("enc -engine gost -") + e.cipher +
                                     " -K " + hex(key) + " -iv " + hex(iv),
                                 data, true);
            velmoran_magma c;
            ASSERT_EQ(velmoran_magma_init(&c, key.data(), iv.data(), iv.size(),
                                          e.flags),
                      0);
            Buf got = data;
            for (std::size_t at = 0; at < len;) {
                std::size_t n =
                    std::min<std::size_t>(rnd.below(1500), len - at);
                // CBC takes whole blocks only, so a draw of 1003 becomes 1000. Since len and at
                // stay multiples of 8, the rest can always be used up; a draw that comes to 0 just
                // makes an empty call. CTR keeps the uneven pieces and so has to resume inside a
                // block.
                if (e.ivlen == 8)
                    n -= n % 8;
                ASSERT_EQ(e.mode(&c, got.data() + at, got.data() + at, n), 0);
                at += n;
            }
            EXPECT_EQ(got, want) << e.cipher << " " << len << " bytes";
        }
}

// velmoran_magma_acpkm_key gives each section's key: section k of the
// engine's magma-ctr-acpkm stream is the data XOR the ECB encryption under
// the k-th key of its counter blocks, IV || the block's number.
TEST_F(EngineOracle, AcpkmKeyGivesEachSectionOfTheEnginesStream) {
    // Three full sections and a last one of 44 bytes, which ends in the middle of a block (5 * 8 +
    // 4).
    Bytes rnd(8646);
    const Buf key = rnd(32), iv = rnd(4), data = rnd(3 * 1024 + 44);
    const Buf want = run("enc -engine gost -magma-ctr-acpkm -K " + hex(key) +
                             " -iv " + hex(iv),
                         data, true);
    // Holds the key of the current section. Each key is derived from the one before, so the
    // sections must be visited in order.
    Buf k = key;
    for (std::size_t from = 0; from < data.size(); from += 1024) {
        if (from > 0) { // in place, next32 over key32
            ASSERT_EQ(velmoran_magma_acpkm_key(k.data(), k.data()), 0);
        }
        const std::size_t n = std::min<std::size_t>(1024, data.size() - from);
        // Rounds up to whole blocks for ECB: the last section's 44 bytes need 48 bytes of gamma.
        Buf gamma((n + 7) / 8 * 8);
        for (std::size_t j = 0; j < gamma.size() / 8; ++j) {
            // The block number runs on across sections although the key changes: section 1 starts
            // at 1024 / 8 = 128.
            const uint32_t block = static_cast<uint32_t>(from / 8 + j);
            std::copy(iv.begin(), iv.end(), gamma.begin() + 8 * j);
            // Writes the number with its high byte first, so 128 becomes 00 00 00 80.
            for (int b = 0; b < 4; ++b)
                gamma[8 * j + 4 + b] =
                    static_cast<unsigned char>(block >> (24 - 8 * b));
        }
        velmoran_magma c;
        ASSERT_EQ(velmoran_magma_init(&c, k.data(), nullptr, 0, 0), 0);
        ASSERT_EQ(velmoran_magma_ecb_encrypt(&c, gamma.data(), gamma.data(),
                                             gamma.size()),
                  0);
        // Stops at n, not at the gamma's size, so the 4 surplus bytes of the last block are
        // ignored.
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(want[from + i], data[from + i] ^ gamma[i])
                << "byte " << from + i;
    }
    EXPECT_EQ(velmoran_magma_acpkm_key(nullptr, k.data()), -1);
    EXPECT_EQ(velmoran_magma_acpkm_key(k.data(), nullptr), -1);
}

TEST_F(EngineOracle, MagmaMacMatchesTheEngine) {
    Bytes rnd(3413);
    // The short lengths lie below, on and just above the 8-byte block and on two blocks, so both a
    // full and a partial last block are met.
    for (std::size_t len : {1u, 7u, 8u, 9u, 16u, 1000u, 4099u})
        for (std::size_t maclen : {4u, 8u}) {
            const Buf key = rnd(32), data = rnd(len);
            const std::string want = mac_of(run(
                "dgst -engine gost -mac magma-mac -macopt hexkey:" + hex(key) +
                    " -macopt size:" + std::to_string(maclen),
                data, false));
            velmoran_magma_mac m;
            ASSERT_EQ(velmoran_magma_mac_init(&m, key.data()), 0);
            for (std::size_t at = 0; at < len;) {
                // Pieces may be empty and need not end on a block, so update() must carry partial
                // blocks over.
                const std::size_t n =
                    std::min<std::size_t>(rnd.below(300), len - at);
                ASSERT_EQ(velmoran_magma_mac_update(&m, data.data() + at, n),
                          0);
                at += n;
            }
            Buf mac(maclen);
            ASSERT_EQ(velmoran_magma_mac_final(&m, mac.data(), maclen), 0);
            // Each MAC byte is two hex digits, so a 4-byte MAC is compared over 8 characters.
            EXPECT_EQ(want.substr(0, 2 * maclen), hex(mac)) << len << " bytes";
        }
}

} // namespace
