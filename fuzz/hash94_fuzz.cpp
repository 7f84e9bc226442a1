// The standard hash interface against libgcrypt on random sets, keys, data
// and split points: velmoran_hash94 against GOSTR3411_94 and GOSTR3411_CP,
// velmoran_hmac94 against their HMACs, and velmoran_pbkdf2_hmac94 against
// gcry_kdf_derive. Every piece of a split lives in a buffer of exactly its
// length, so AddressSanitizer sees any read beyond it.
#include <gcrypt.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "fuzz_splits.hpp"
#include "gcrypt_oracle.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<uint8_t>;
using velmoran_fuzz::FuzzInput;
using velmoran_fuzz::split_points;
using velmoran_fuzz::split_values;

struct Set {
    const char *oid;
    int md, hmac;
};

constexpr Set kSets[] = {
    {"1.2.643.2.2.30.0", GCRY_MD_GOSTR3411_94, GCRY_MAC_HMAC_GOSTR3411_94},
    {"1.2.643.2.2.30.1", GCRY_MD_GOSTR3411_CP, GCRY_MAC_HMAC_GOSTR3411_CP},
};

template <typename Update>
void feed(const Buf &data, const std::vector<std::size_t> &points,
          Update update) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Buf piece(data.begin() + static_cast<long>(points[i]),
                        data.begin() + static_cast<long>(points[i + 1]));
        update(piece.data(), piece.size());
    }
}

void check_hash(const Set &set, const velmoran_sbox *s, const Buf &data,
                const std::vector<std::size_t> &points) {
    velmoran_hash94 h;
    velmoran_hash94_init(&h, s);
    feed(data, points, [&h](const uint8_t *p, std::size_t n) {
        velmoran_hash94_update(&h, p, n);
    });
    Buf ours(32), theirs(32);
    velmoran_hash94_final(&h, ours.data());
    gcry_md_hash_buffer(set.md, theirs.data(), data.data(), data.size());
    FUZZ_CHECK(ours == theirs);
    // The context starts afresh: the same message again, in one piece.
    velmoran_hash94_update(&h, data.data(), data.size());
    velmoran_hash94_final(&h, ours.data());
    FUZZ_CHECK(ours == theirs);
}

void check_hmac(const Set &set, const velmoran_sbox *s, const Buf &key,
                const Buf &data, const std::vector<std::size_t> &points) {
    velmoran_hmac94 m;
    FUZZ_CHECK(velmoran_hmac94_init(&m, s, key.data(), key.size()) == 0);
    feed(data, points, [&m](const uint8_t *p, std::size_t n) {
        velmoran_hmac94_update(&m, p, n);
    });
    Buf ours(32), theirs(32);
    velmoran_hmac94_final(&m, ours.data());
    // libgcrypt's HMAC takes no empty key.
    if (key.empty())
        return;
    gcry_mac_hd_t h;
    FUZZ_CHECK(gcry_mac_open(&h, set.hmac, 0, nullptr) == 0);
    FUZZ_CHECK(gcry_mac_setkey(h, key.data(), key.size()) == 0);
    FUZZ_CHECK(gcry_mac_write(h, data.data(), data.size()) == 0);
    std::size_t n = theirs.size();
    FUZZ_CHECK(gcry_mac_read(h, theirs.data(), &n) == 0 && n == 32);
    gcry_mac_close(h);
    FUZZ_CHECK(ours == theirs);
}

// A few iterations and up to 100 bytes, to keep each input fast.
void check_pbkdf2(const Set &set, const velmoran_sbox *s, const Buf &pass,
                  const Buf &salt, uint32_t iterations, std::size_t outlen) {
    Buf ours(outlen), theirs(outlen);
    const int r =
        velmoran_pbkdf2_hmac94(s, pass.data(), pass.size(), salt.data(),
                               salt.size(), iterations, ours.data(), outlen);
    if (iterations == 0 || outlen == 0) {
        FUZZ_CHECK(r == -1 && ours == Buf(outlen));
        return;
    }
    FUZZ_CHECK(r == 0);
    // libgcrypt refuses an empty password or salt.
    if (pass.empty() || salt.empty())
        return;
    FUZZ_CHECK(gcry_kdf_derive(pass.data(), pass.size(), GCRY_KDF_PBKDF2,
                               set.md, salt.data(), salt.size(), iterations,
                               outlen, theirs.data()) == 0);
    FUZZ_CHECK(ours == theirs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    velmoran_fuzz::start_gcrypt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const Set &set = kSets[input.byte() % 2];
    const velmoran_sbox *s = velmoran_sbox_find(set.oid);
    FUZZ_CHECK(s != nullptr);
    const Buf key = input.bytes(input.below(100));
    const Buf salt = input.bytes(input.below(40));
    const uint32_t iterations = input.below(4);
    const std::size_t outlen = input.below(101);
    const std::vector<uint32_t> splits = split_values(input);
    const Buf data = input.rest();
    const std::vector<std::size_t> points = split_points(splits, data.size());
    check_hash(set, s, data, points);
    check_hmac(set, s, key, data, points);
    check_pbkdf2(set, s, key, salt, iterations, outlen);
    return 0;
}
