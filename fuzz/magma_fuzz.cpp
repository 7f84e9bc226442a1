// Magma on a random mode, register size, key, IV, data and split points:
// each GOST R 34.13 mode (CTR with and without ACPKM) against the
// reference over libgcrypt's block, split calls (in place or not) against
// one call, decryption undoing encryption, and one call on the portable
// kernels (the registry limited to a CPU without vector features) against
// the same; the MAC split against one call and the reference; MGM against
// the reference and on the portable kernels, its decryption refusing a
// changed tag with out untouched.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "fuzz_splits.hpp"
#include "gcrypt_oracle.hpp"
#include "kernels/cpu.hpp"
#include "magma_reference.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<uint8_t>;
using velmoran_fuzz::FuzzInput;
using velmoran_fuzz::split_points;
using velmoran_test::RefMode;

using Mode = int(velmoran_magma *, const void *, void *, size_t);

struct ModeCase {
    RefMode ref;
    Mode *encrypt, *decrypt;
    bool blocks;
};

const ModeCase kModes[] = {
    {RefMode::ecb, velmoran_magma_ecb_encrypt, velmoran_magma_ecb_decrypt,
     true},
    {RefMode::cbc, velmoran_magma_cbc_encrypt, velmoran_magma_cbc_decrypt,
     true},
    {RefMode::cfb, velmoran_magma_cfb_encrypt, velmoran_magma_cfb_decrypt,
     false},
    {RefMode::ofb, velmoran_magma_ofb_crypt, velmoran_magma_ofb_crypt, false},
    {RefMode::ctr, velmoran_magma_ctr_crypt, velmoran_magma_ctr_crypt, false},
    {RefMode::ctr_acpkm, velmoran_magma_ctr_crypt, velmoran_magma_ctr_crypt,
     false},
};

// One call per piece between the points, each piece in a buffer of its
// own size, in place when asked.
Buf run(Mode *f, const Buf &key, const Buf &iv, unsigned flags, const Buf &in,
        const std::vector<std::size_t> &points, bool in_place) {
    velmoran_magma c;
    FUZZ_CHECK(
        velmoran_magma_init(&c, key.data(), iv.data(), iv.size(), flags) == 0);
    return velmoran_fuzz::run_pieces(c, f, in, points, in_place);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    velmoran_fuzz::start_gcrypt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const ModeCase &m = kModes[input.byte() % 6];
    const std::size_t z = 1 + input.byte() % 8;
    const bool in_place = input.byte() & 1;
    const std::size_t adlen = input.byte();
    const Buf key = input.bytes(32), iv_bytes = input.bytes(64);
    const std::vector<uint32_t> splits = velmoran_fuzz::split_values(input);
    Buf data = input.rest();

    const bool ctr = m.ref == RefMode::ctr || m.ref == RefMode::ctr_acpkm;
    const std::size_t ivlen = m.ref == RefMode::ecb ? 0 : ctr ? 4 : 8 * z;
    const Buf iv(iv_bytes.begin(),
                 iv_bytes.begin() + static_cast<std::ptrdiff_t>(ivlen));
    const unsigned flags = m.ref == RefMode::ctr_acpkm ? VELMORAN_ACPKM : 0;
    const Buf in =
        m.blocks ? Buf(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(
                                                        data.size() / 8 * 8))
                 : data;
    const auto points = split_points(splits, in.size(), m.blocks ? 8 : 1);
    const std::vector<std::size_t> one_call{0, in.size()};

    const Buf want = velmoran_test::ref_mode(m.ref, key, iv, in, false);
    FUZZ_CHECK(run(m.encrypt, key, iv, flags, in, one_call, false) == want);
    FUZZ_CHECK(run(m.encrypt, key, iv, flags, in, points, in_place) == want);
    FUZZ_CHECK(run(m.decrypt, key, iv, flags, want, points, !in_place) == in);
    velmoran::internal::limit_cpu_features(0);
    const Buf portable = run(m.encrypt, key, iv, flags, in, points, in_place);
    velmoran::internal::limit_cpu_features(~0u);
    FUZZ_CHECK(portable == want);

    // The MAC over the data, split at the same points.
    {
        velmoran_magma_mac mac;
        FUZZ_CHECK(velmoran_magma_mac_init(&mac, key.data()) == 0);
        const auto mac_points = split_points(splits, data.size());
        for (std::size_t i = 0; i + 1 < mac_points.size(); ++i)
            FUZZ_CHECK(velmoran_magma_mac_update(
                           &mac, data.data() + mac_points[i],
                           mac_points[i + 1] - mac_points[i]) == 0);
        Buf got(8);
        FUZZ_CHECK(velmoran_magma_mac_final(&mac, got.data(), 8) == 0);
        velmoran_test::RefBlock e(key);
        FUZZ_CHECK(got == velmoran_test::ref_omac(e, data));
    }

    // MGM: the first adlen bytes (as many as there are) associated data.
    {
        const std::size_t a = std::min(adlen, data.size());
        const Buf ad(data.begin(),
                     data.begin() + static_cast<std::ptrdiff_t>(a));
        const Buf plain(data.begin() + static_cast<std::ptrdiff_t>(a),
                        data.end());
        Buf nonce(iv_bytes.begin(), iv_bytes.begin() + 8);
        nonce[0] &= 0x7f;
        Buf out(plain.size()), tag(8);
        FUZZ_CHECK(velmoran_magma_mgm_encrypt(key.data(), nonce.data(),
                                              ad.data(), ad.size(),
                                              plain.data(), out.data(),
                                              out.size(), tag.data(), 8) == 0);
        Buf sealed = out;
        sealed.insert(sealed.end(), tag.begin(), tag.end());
        FUZZ_CHECK(sealed == velmoran_test::ref_mgm(key, nonce, ad, plain));
        velmoran::internal::limit_cpu_features(0); // portable GF(2^64) too
        Buf sealed_there(plain.size()), tag_there(8);
        FUZZ_CHECK(velmoran_magma_mgm_encrypt(
                       key.data(), nonce.data(), ad.data(), ad.size(),
                       plain.data(), sealed_there.data(), sealed_there.size(),
                       tag_there.data(), 8) == 0);
        velmoran::internal::limit_cpu_features(~0u);
        FUZZ_CHECK(sealed_there == out && tag_there == tag);
        Buf back(out.size(), 0x5a);
        tag[z - 1] ^= 1;
        FUZZ_CHECK(velmoran_magma_mgm_decrypt(key.data(), nonce.data(),
                                              ad.data(), ad.size(), out.data(),
                                              back.data(), back.size(),
                                              tag.data(), 8) == -1);
        FUZZ_CHECK(back == Buf(out.size(), 0x5a));
        tag[z - 1] ^= 1;
        FUZZ_CHECK(velmoran_magma_mgm_decrypt(key.data(), nonce.data(),
                                              ad.data(), ad.size(), out.data(),
                                              back.data(), back.size(),
                                              tag.data(), 8) == 0);
        FUZZ_CHECK(back == plain);
    }
    return 0;
}
