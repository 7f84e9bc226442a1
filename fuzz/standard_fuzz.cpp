// The standard interface on a random set, key, vector, data and split
// points: ECB and CBC on whole blocks, CFB (with key meshing where
// libgcrypt meshes with the set) and the IMIT against libgcrypt; the
// counter mode against a counter built on libgcrypt's ECB, and with key
// meshing split calls against one call. Every decryption undoes its
// encryption. Buffers are exactly as large as the library may touch.
#include <gcrypt.h>

#include <algorithm>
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
using velmoran_fuzz::gcry_imit;
using velmoran_fuzz::gcry_run;
using velmoran_fuzz::split_points;

struct Set {
    const char *oid;
    bool gcrypt_meshes;
};

constexpr Set kSets[] = {
    {"1.2.643.2.2.30.0", false}, {"1.2.643.2.2.30.1", false},
    {"1.2.643.2.2.31.0", false}, {"1.2.643.2.2.31.1", true},
    {"1.2.643.2.2.31.2", true},  {"1.2.643.2.2.31.3", true},
    {"1.2.643.2.2.31.4", true},  {"1.2.643.7.1.2.5.1.1", true},
};

using Mode = int(velmoran_cipher *, const void *, void *, size_t);

// One call per piece between ascending split points (ends included), each
// piece in a buffer of its own size, in place when `in_place`.
Buf run(Mode *f, const velmoran_sbox *s, const Buf &key, const Buf &iv,
        unsigned flags, const Buf &in, const std::vector<std::size_t> &points,
        bool in_place) {
    velmoran_cipher c;
    FUZZ_CHECK(velmoran_cipher_init(&c, s, key.data(), iv.data(), flags) == 0);
    return velmoran_fuzz::run_pieces(c, f, in, points, in_place);
}

// The counter mode built on libgcrypt's ECB.
Buf counter_model(const char *oid, const Buf &key, const Buf &iv,
                  const Buf &in) {
    Buf ctr = gcry_run(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, oid, key,
                       {}, iv, false);
    Buf counters;
    for (std::size_t at = 0; at < in.size(); at += 8) {
        uint32_t w[2];
        std::memcpy(w, ctr.data(), 8);
        w[0] += 0x01010101u;
        // Modulo 2^32 - 1 with an end-around carry: 0xffffffff stays.
        const uint64_t sum = uint64_t(w[1]) + 0x01010104u;
        w[1] = static_cast<uint32_t>(sum + (sum >> 32));
        std::memcpy(ctr.data(), w, 8);
        counters.insert(counters.end(), ctr.begin(), ctr.end());
    }
    const Buf gamma = gcry_run(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, oid,
                               key, {}, counters, false);
    Buf out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<uint8_t>(in[i] ^ gamma[i]);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    velmoran_fuzz::start_gcrypt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const Set &set = kSets[input.byte() % 8];
    const bool mesh = input.byte() & 1, in_place = input.byte() & 1;
    const Buf key = input.bytes(32), iv = input.bytes(8);
    const std::vector<uint32_t> splits = velmoran_fuzz::split_values(input);
    const Buf data = input.rest();
    const velmoran_sbox *s = velmoran_sbox_find(set.oid);
    FUZZ_CHECK(s != nullptr);
    const unsigned flags = mesh ? VELMORAN_KEY_MESHING : 0;

    const Buf whole(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(
                                                     data.size() / 8 * 8));
    const auto block_points = split_points(splits, whole.size(), 8);
    const auto points = split_points(splits, data.size());
    const std::vector<std::size_t> one_call{0, data.size()};

    const int g = GCRY_CIPHER_GOST28147;
    struct BlockMode {
        Mode *encrypt, *decrypt;
        int gcry_mode;
    };
    for (const BlockMode &m :
         {BlockMode{velmoran_ecb_encrypt, velmoran_ecb_decrypt,
                    GCRY_CIPHER_MODE_ECB},
          BlockMode{velmoran_cbc_encrypt, velmoran_cbc_decrypt,
                    GCRY_CIPHER_MODE_CBC}}) {
        const Buf enc =
            run(m.encrypt, s, key, iv, flags, whole, block_points, in_place);
        FUZZ_CHECK(enc ==
                   gcry_run(g, m.gcry_mode, set.oid, key, iv, whole, false));
        FUZZ_CHECK(run(m.decrypt, s, key, iv, flags, enc, block_points,
                       in_place) == whole);
    }

    const Buf cfb =
        run(velmoran_cfb_encrypt, s, key, iv, flags, data, points, in_place);
    if (!mesh || set.gcrypt_meshes)
        FUZZ_CHECK(cfb == gcry_run(mesh ? GCRY_CIPHER_GOST28147_MESH : g,
                                   GCRY_CIPHER_MODE_CFB, set.oid, key, iv, data,
                                   false));
    else
        FUZZ_CHECK(cfb == run(velmoran_cfb_encrypt, s, key, iv, flags, data,
                              one_call, false));
    FUZZ_CHECK(run(velmoran_cfb_decrypt, s, key, iv, flags, cfb, points,
                   in_place) == data);

    const Buf cnt =
        run(velmoran_cnt_crypt, s, key, iv, flags, data, points, in_place);
    if (mesh)
        FUZZ_CHECK(cnt == run(velmoran_cnt_crypt, s, key, iv, flags, data,
                              one_call, false));
    else
        FUZZ_CHECK(cnt == counter_model(set.oid, key, iv, data));
    FUZZ_CHECK(run(velmoran_cnt_crypt, s, key, iv, flags, cnt, points,
                   in_place) == data);

    velmoran_imit m;
    FUZZ_CHECK(velmoran_imit_init(&m, s, key.data(), iv.data(), 0) == 0);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        velmoran_imit_update(&m, data.data() + points[i],
                             points[i + 1] - points[i]);
    Buf mac(8);
    FUZZ_CHECK(velmoran_imit_final(&m, mac.data(), mac.size()) == 0);
    FUZZ_CHECK(mac == gcry_imit(set.oid, key, iv, data));
    return 0;
}
