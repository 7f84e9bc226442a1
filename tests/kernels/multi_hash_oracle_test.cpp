// A whole digest under the CryptoPro set, run on each multi-buffer kernel
// and finished on the kernel itself, matches libgcrypt's GOSTR3411_CP.
#include <gtest/gtest.h>

#include <gcrypt.h>

#include <vector>

#include "multi_hash_kernels.hpp"
#include "sbox/set.hpp"
#include "test_util.hpp"

namespace {

using Buf = std::vector<unsigned char>;
using velmoran_test::Bytes;
using velmoran_test::digest_on;
using velmoran_test::multi_kernels;
using velmoran_test::MultiKernel;

// libgcrypt's GOSTR3411_CP is the hash under the CryptoPro set (set 1).
TEST(MultiHash, CryptoProSetMatchesLibgcrypt) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    Bytes rnd(1102);
    const velmoran::internal::Sbox &cryptopro =
        velmoran::internal::kSboxSets[1];
    ASSERT_STREQ(velmoran::internal::kSboxSetRows[1].name,
                 "id-GostR3411-94-CryptoProParamSet");
    for (const MultiKernel &k : multi_kernels()) {
        if (!k.present)
            continue;
        for (std::size_t len : {0u, 1u, 32u, 100u, 1000u}) {
            const Buf msg = rnd(len);
            Buf want(32);
            gcry_md_hash_buffer(GCRY_MD_GOSTR3411_CP, want.data(), msg.data(),
                                msg.size());
            EXPECT_EQ(velmoran_test::hex(digest_on(k, cryptopro, msg)),
                      velmoran_test::hex(want))
                << k.name << " len=" << len;
        }
    }
}

} // namespace
