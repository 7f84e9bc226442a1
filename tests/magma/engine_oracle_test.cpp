// Magma against the OpenSSL GOST engine: magma-ctr, magma-ctr-acpkm and
// magma-cbc (a register of one block) over lengths that cross several
// ACPKM sections, split into calls at random points, and magma-mac.
#include <gtest/gtest.h>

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

struct EngineCase {
    const char *cipher;
    std::size_t ivlen;
    unsigned flags;
    Mode *mode;
};

const EngineCase kCases[] = {
    {"magma-ctr", 4, 0, velmoran_magma_ctr_crypt},
    {"magma-ctr-acpkm", 4, VELMORAN_ACPKM, velmoran_magma_ctr_crypt},
    {"magma-cbc -nopad", 8, 0, velmoran_magma_cbc_encrypt},
};

TEST_F(EngineOracle, MagmaModesMatchTheEngine) {
    Bytes rnd(8645);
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
                if (e.ivlen == 8)
                    n -= n % 8;
                ASSERT_EQ(e.mode(&c, got.data() + at, got.data() + at, n), 0);
                at += n;
            }
            EXPECT_EQ(got, want) << e.cipher << " " << len << " bytes";
        }
}

TEST_F(EngineOracle, MagmaMacMatchesTheEngine) {
    Bytes rnd(3413);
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
                const std::size_t n =
                    std::min<std::size_t>(rnd.below(300), len - at);
                ASSERT_EQ(velmoran_magma_mac_update(&m, data.data() + at, n),
                          0);
                at += n;
            }
            Buf mac(maclen);
            ASSERT_EQ(velmoran_magma_mac_final(&m, mac.data(), maclen), 0);
            EXPECT_EQ(want.substr(0, 2 * maclen), hex(mac)) << len << " bytes";
        }
}

} // namespace
