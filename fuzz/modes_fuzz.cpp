// The modes and the hash on random keys, vectors, data and split points:
// against libgcrypt wherever it speaks the same mode (single blocks, CBC on
// whole blocks, CFB, the MAC past one block, the hash), against a byte at a
// time model on the single-block function for OFB, and every decryption
// against the encryption it undoes. Buffers are exactly as large as the
// library may touch, so AddressSanitizer sees any access beyond them.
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
using velmoran_fuzz::split_points;
using velmoran_fuzz::split_values;

// libgcrypt's GOST 28147-89 under its default S-box set.
Buf gcry_run(int mode, const Buf &key, const Buf &iv, const Buf &in,
             bool decrypt) {
    return velmoran_fuzz::gcry_run(GCRY_CIPHER_GOST28147, mode, nullptr, key,
                                   iv, in, decrypt);
}

using StreamFn = void(const void *, void *, uint32_t, void *, int32_t *,
                      const void *);

struct Stream {
    Buf out, reg;
    int32_t offset;
};

// One stream call per piece between split points, from the vector and 0.
Stream stream(StreamFn *fn, const Buf &in, const Buf &iv, const Buf &key,
              const std::vector<std::size_t> &points) {
    Stream s{Buf(in.size()), iv, 0};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::size_t from = points[i], n = points[i + 1] - from;
        Buf piece(in.begin() + static_cast<std::ptrdiff_t>(from),
                  in.begin() + static_cast<std::ptrdiff_t>(from + n));
        Buf out(n);
        fn(piece.data(), out.data(), static_cast<uint32_t>(n), s.reg.data(),
           &s.offset, key.data());
        std::copy(out.begin(), out.end(),
                  s.out.begin() + static_cast<std::ptrdiff_t>(from));
        FUZZ_CHECK(s.offset >= 0 && s.offset <= 7);
    }
    return s;
}

// OFB as the library defines it, a byte at a time on GOST_blockencrypt:
// each call first encrypts the register; at each block boundary the
// register steps as a counter and its encryption is the gamma.
Stream ofb_model(const Buf &in, const Buf &iv, const Buf &key,
                 const std::vector<std::size_t> &points) {
    Stream s{Buf(in.size()), iv, 0};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        uint8_t gamma[8];
        GOST_blockencrypt(s.reg.data(), s.reg.data(), key.data());
        std::memcpy(gamma, s.reg.data(), 8);
        for (std::size_t at = points[i]; at < points[i + 1]; ++at) {
            if (s.offset == 0) {
                uint32_t w[2];
                std::memcpy(w, s.reg.data(), 8);
                const uint32_t c[2] = {0x01010101u, 0x01010104u};
                for (int j = 0; j < 2; ++j) {
                    const uint64_t sum = uint64_t(w[j]) + c[j];
                    w[j] = static_cast<uint32_t>(sum + (sum >> 32));
                }
                std::memcpy(s.reg.data(), w, 8);
                GOST_blockencrypt(s.reg.data(), gamma, key.data());
            }
            s.out[at] = static_cast<uint8_t>(in[at] ^ gamma[s.offset]);
            s.offset = (s.offset + 1) & 7;
        }
    }
    return s;
}

void check_blocks(const Buf &key, const Buf &data) {
    const std::size_t whole = data.size() / 8 * 8;
    const Buf blocks(data.begin(), data.begin() + static_cast<long>(whole));
    Buf enc(whole), dec(whole);
    for (std::size_t at = 0; at < whole; at += 8) {
        GOST_blockencrypt(blocks.data() + at, enc.data() + at, key.data());
        GOST_blockdecrypt(enc.data() + at, dec.data() + at, key.data());
    }
    FUZZ_CHECK(dec == blocks);
    if (whole > 0)
        FUZZ_CHECK(enc ==
                   gcry_run(GCRY_CIPHER_MODE_ECB, key, {}, blocks, false));
    // In place gives the same block.
    if (whole >= 8) {
        Buf block(blocks.begin(), blocks.begin() + 8);
        GOST_blockencrypt(block.data(), block.data(), key.data());
        FUZZ_CHECK(std::equal(block.begin(), block.end(), enc.begin()));
    }
}

void check_cbc(const Buf &key, const Buf &iv, const Buf &data) {
    const std::size_t padded = (data.size() + 7) / 8 * 8;
    const auto len = static_cast<int32_t>(data.size());
    Buf enc(padded), reg = iv;
    GOST_cbcencrypt(data.data(), enc.data(), len, reg.data(), key.data());
    if (padded == 0) {
        FUZZ_CHECK(reg == iv);
        return;
    }
    Buf zero_padded = data;
    zero_padded.resize(padded, 0);
    FUZZ_CHECK(enc ==
               gcry_run(GCRY_CIPHER_MODE_CBC, key, iv, zero_padded, false));
    FUZZ_CHECK(std::equal(reg.begin(), reg.end(), enc.end() - 8));

    // Decryption in place restores the padded data and leaves the same
    // register.
    Buf dec = enc, dec_reg = iv;
    GOST_cbcdecrypt(dec.data(), dec.data(), static_cast<int32_t>(padded),
                    dec_reg.data(), key.data());
    FUZZ_CHECK(dec == zero_padded);
    FUZZ_CHECK(dec_reg == reg);
    FUZZ_CHECK(dec == gcry_run(GCRY_CIPHER_MODE_CBC, key, iv, enc, true));
}

void check_cfb(const Buf &key, const Buf &iv, const Buf &data,
               const std::vector<std::size_t> &points) {
    const std::vector<std::size_t> whole{0, data.size()};
    const Stream one = stream(GOST_cfbencrypt, data, iv, key, whole);
    const Stream split = stream(GOST_cfbencrypt, data, iv, key, points);
    FUZZ_CHECK(split.out == one.out && split.reg == one.reg &&
               split.offset == one.offset);
    if (!data.empty())
        FUZZ_CHECK(one.out ==
                   gcry_run(GCRY_CIPHER_MODE_CFB, key, iv, data, false));
    const Stream back = stream(GOST_cfbdecrypt, one.out, iv, key, points);
    FUZZ_CHECK(back.out == data && back.reg == one.reg &&
               back.offset == one.offset);
}

void check_ofb(const Buf &key, const Buf &iv, const Buf &data,
               const std::vector<std::size_t> &points) {
    const Stream enc = stream(GOST_ofbencrypt, data, iv, key, points);
    const Stream model = ofb_model(data, iv, key, points);
    FUZZ_CHECK(enc.out == model.out && enc.reg == model.reg &&
               enc.offset == model.offset);
    const Stream dec = stream(GOST_ofbdecrypt, enc.out, iv, key, points);
    FUZZ_CHECK(dec.out == data && dec.reg == enc.reg);
}

void check_mac(const Buf &key, const Buf &data) {
    Buf mac(8), padded_mac(8);
    GOST_mac(data.data(), static_cast<int32_t>(data.size()), mac.data(),
             key.data());
    // A last partial block counts as zero-padded.
    Buf padded = data;
    padded.resize((data.size() + 7) / 8 * 8, 0);
    GOST_mac(padded.data(), static_cast<int32_t>(padded.size()),
             padded_mac.data(), key.data());
    FUZZ_CHECK(mac == padded_mac);
    // libgcrypt pads a message of one block or less with a further block.
    if (data.size() > 8)
        FUZZ_CHECK(mac == gcry_imit("1.2.643.2.2.30.0", key, {}, data));
}

void check_hash(const Buf &data, const std::vector<std::size_t> &points,
                int32_t negative_length) {
    GOST_hashcontext ctx{};
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::size_t n = points[i + 1] - points[i];
        Buf piece(data.begin() + static_cast<long>(points[i]),
                  data.begin() + static_cast<long>(points[i + 1]));
        GOST_hashupdate(piece.data(), static_cast<int32_t>(n), &ctx);
    }
    // A negative length adds nothing.
    GOST_hashupdate(data.data(), negative_length, &ctx);
    Buf digest(32), theirs(32);
    GOST_hashfinal(digest.data(), &ctx);
    gcry_md_hash_buffer(GCRY_MD_GOSTR3411_94, theirs.data(), data.data(),
                        data.size());
    FUZZ_CHECK(digest == theirs);
    FUZZ_CHECK(std::memcmp(ctx.chain, digest.data(), 32) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    velmoran_fuzz::start_gcrypt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const Buf key = input.bytes(32), iv = input.bytes(8);
    const std::vector<uint32_t> stream_splits = split_values(input);
    const std::vector<uint32_t> hash_splits = split_values(input);
    const auto negative_length = -static_cast<int32_t>(input.byte());
    const Buf data = input.rest();
    const std::vector<std::size_t> points =
        split_points(stream_splits, data.size());
    check_blocks(key, data);
    check_cbc(key, iv, data);
    check_cfb(key, iv, data, points);
    check_ofb(key, iv, data, points);
    check_mac(key, data);
    check_hash(data, split_points(hash_splits, data.size()), negative_length);
    return 0;
}
