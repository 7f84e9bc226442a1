// Whole calls of the public C functions, each run twice on the same
// values: first in the clear, for the expected bytes, then with the key
// and the data marked undefined, counting the reports memcheck makes on
// the way. Only velmoran.h is used, so the cases keep calling whatever the
// modes look like inside.
#pragma once

#include <valgrind/memcheck.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "velmoran.h"

namespace velmoran_probe {

using Buf = std::vector<unsigned char>;

template <typename T> void secret(T *p, std::size_t n) {
    VALGRIND_MAKE_MEM_UNDEFINED(p, n * sizeof(T));
}
template <typename T> void public_result(T *p, std::size_t n) {
    VALGRIND_MAKE_MEM_DEFINED(p, n * sizeof(T));
}

inline Buf random_bytes(std::mt19937 &gen, std::size_t n) {
    Buf v(n);
    for (auto &b : v)
        b = static_cast<unsigned char>(gen());
    return v;
}

// A call's inputs: key and data are secret, the IV (or register) public.
struct Inputs {
    Buf key, iv, data;
};

// A whole call: writes its output (and whatever state it hands back, a
// register, an offset) into out; false if a call failed.
struct WholeCall {
    const char *name;
    std::size_t bytes;
    std::function<bool(Inputs &, Buf &out)> run;
};

// The reports memcheck made while run took secret inputs, or -1 where a
// call failed or the result differs from the clear run's.
inline long reports_of(const WholeCall &c, std::mt19937 &gen) {
    Inputs clear{random_bytes(gen, 32), random_bytes(gen, 8),
                 random_bytes(gen, c.bytes)};
    Inputs hidden = clear;
    Buf want, got;
    const bool clear_ok = c.run(clear, want);
    secret(hidden.key.data(), hidden.key.size());
    secret(hidden.data.data(), hidden.data.size());
    const unsigned before = VALGRIND_COUNT_ERRORS;
    const bool hidden_ok = c.run(hidden, got);
    const unsigned after = VALGRIND_COUNT_ERRORS;
    public_result(got.data(), got.size());
    if (!clear_ok || !hidden_ok || got != want)
        return -1;
    return static_cast<long>(after - before);
}

// Legacy stream calls (CFB, OFB) as pieces of `len` bytes, the register
// and offset carried from one to the next and appended to the output.
inline bool legacy_stream(void (*f)(const void *, void *, uint32_t, void *,
                                    int32_t *, const void *),
                          Inputs &in, Buf &out,
                          std::initializer_list<uint32_t> pieces) {
    out.assign(in.data.size() + 8 + sizeof(int32_t), 0);
    unsigned char reg[8];
    std::memcpy(reg, in.iv.data(), 8);
    int32_t offset = 0;
    std::size_t at = 0;
    for (uint32_t n : pieces) {
        f(in.data.data() + at, out.data() + at, n, reg, &offset, in.key.data());
        at += n;
    }
    std::memcpy(out.data() + at, reg, 8);
    std::memcpy(out.data() + at + 8, &offset, sizeof offset);
    return true;
}

using StandardFn = int (*)(velmoran_cipher *, const void *, void *, size_t);

// A standard-interface call under CryptoPro-A as pieces through one
// context.
inline bool standard_stream(StandardFn f, unsigned flags, Inputs &in, Buf &out,
                            std::initializer_list<std::size_t> pieces) {
    out.assign(in.data.size(), 0);
    velmoran_cipher c;
    bool ok = velmoran_cipher_init(&c, velmoran_sbox_find("1.2.643.2.2.31.1"),
                                   in.key.data(), in.iv.data(), flags) == 0;
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        ok = f(&c, in.data.data() + at, out.data() + at, n) == 0 && ok;
        at += n;
    }
    velmoran_cipher_clear(&c);
    return ok;
}

// The calls that must be constant-time, whole: both interfaces' CBC and
// CFB decryption of 130 blocks, OFB and the counter mode, streams cut off
// a block boundary, meshed streams split across the 1024-byte boundary,
// ECB, and the standard interface's block-by-block paths, the IMIT and the
// hash, HMAC and PBKDF2, one message or several at once.
inline std::vector<WholeCall> constant_time_calls() {
    const unsigned mesh = VELMORAN_KEY_MESHING;
    return {
        {"velmoran_mesh_key under CryptoPro-A", 0,
         [](Inputs &in, Buf &out) {
             out.assign(32, 0);
             return velmoran_mesh_key(velmoran_sbox_find("1.2.643.2.2.31.1"),
                                      in.key.data(), out.data()) == 0;
         }},
        {"GOST_cbcdecrypt", 1040,
         [](Inputs &in, Buf &out) {
             out.assign(1040 + 8, 0);
             unsigned char reg[8];
             std::memcpy(reg, in.iv.data(), 8);
             GOST_cbcdecrypt(in.data.data(), out.data(), 1040, reg,
                             in.key.data());
             std::memcpy(out.data() + 1040, reg, 8);
             return true;
         }},
        {"GOST_cfbdecrypt", 1040,
         [](Inputs &in, Buf &out) {
             return legacy_stream(GOST_cfbdecrypt, in, out, {1040});
         }},
        {"GOST_cfbdecrypt as 3 + 1037", 1040,
         [](Inputs &in, Buf &out) {
             return legacy_stream(GOST_cfbdecrypt, in, out, {3, 1037});
         }},
        {"GOST_ofbencrypt", 1040,
         [](Inputs &in, Buf &out) {
             return legacy_stream(GOST_ofbencrypt, in, out, {1040});
         }},
        {"GOST_ofbencrypt as 3 + 1037", 1040,
         [](Inputs &in, Buf &out) {
             return legacy_stream(GOST_ofbencrypt, in, out, {3, 1037});
         }},
        {"velmoran_ecb_decrypt", 1040,
         [](Inputs &in, Buf &out) {
             return standard_stream(velmoran_ecb_decrypt, 0, in, out, {1040});
         }},
        {"velmoran_cbc_decrypt", 1040,
         [](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cbc_decrypt, 0, in, out, {1040});
         }},
        {"velmoran_cbc_encrypt", 1040,
         [](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cbc_encrypt, 0, in, out, {1040});
         }},
        {"velmoran_cfb_decrypt", 1040,
         [](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cfb_decrypt, 0, in, out, {1040});
         }},
        {"velmoran_cfb_decrypt, meshing, as 1000 + 160", 1160,
         [mesh](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cfb_decrypt, mesh, in, out,
                                    {1000, 160});
         }},
        {"velmoran_cfb_encrypt, meshing, as 3 + 1037", 1040,
         [mesh](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cfb_encrypt, mesh, in, out,
                                    {3, 1037});
         }},
        {"velmoran_cnt_crypt", 1040,
         [](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cnt_crypt, 0, in, out, {1040});
         }},
        {"velmoran_cnt_crypt, meshing, as 1000 + 160", 1160,
         [mesh](Inputs &in, Buf &out) {
             return standard_stream(velmoran_cnt_crypt, mesh, in, out,
                                    {1000, 160});
         }},
        {"velmoran_imit, meshing", 1040,
         [mesh](Inputs &in, Buf &out) {
             out.assign(8, 0);
             velmoran_imit m;
             return velmoran_imit_init(
                        &m, velmoran_sbox_find("1.2.643.2.2.31.1"),
                        in.key.data(), in.iv.data(), mesh) == 0 &&
                    velmoran_imit_update(&m, in.data.data(), 1040) == 0 &&
                    velmoran_imit_final(&m, out.data(), 8) == 0;
         }},
        // The comparison of a MAC with a guess: its result is kept as a
        // byte, not branched on, so only velmoran_verify itself is seen.
        {"velmoran_verify of an IMIT and a guess", 40,
         [](Inputs &in, Buf &out) {
             out.assign(9, 0);
             velmoran_imit m;
             const bool ok =
                 velmoran_imit_init(&m, nullptr, in.key.data(), in.iv.data(),
                                    0) == 0 &&
                 velmoran_imit_update(&m, in.data.data(), 32) == 0 &&
                 velmoran_imit_final(&m, out.data(), 8) == 0;
             out[8] = static_cast<unsigned char>(
                 velmoran_verify(out.data(), in.data.data() + 32, 8));
             return ok;
         }},
        {"GOST_hashupdate and GOST_hashfinal, as 500 + 540", 1040,
         [](Inputs &in, Buf &out) {
             out.assign(32, 0);
             GOST_hashcontext ctx;
             std::memset(&ctx, 0, sizeof ctx);
             GOST_hashupdate(in.data.data(), 500, &ctx);
             GOST_hashupdate(in.data.data() + 500, 540, &ctx);
             GOST_hashfinal(out.data(), &ctx);
             return true;
         }},
        {"velmoran_hash94, velmoran_hmac94, velmoran_pbkdf2_hmac94", 100,
         [](Inputs &in, Buf &out) {
             out.assign(96, 0);
             const velmoran_sbox *cp = velmoran_sbox_find("1.2.643.2.2.30.1");
             velmoran_hash94 h;
             velmoran_hmac94 m;
             return velmoran_hash94_init(&h, cp) == 0 &&
                    velmoran_hash94_update(&h, in.data.data(), 33) == 0 &&
                    velmoran_hash94_update(&h, in.data.data() + 33, 67) == 0 &&
                    velmoran_hash94_final(&h, out.data()) == 0 &&
                    velmoran_hmac94_init(&m, cp, in.data.data(), 40) == 0 &&
                    velmoran_hmac94_update(&m, in.data.data() + 40, 60) == 0 &&
                    velmoran_hmac94_final(&m, out.data() + 32) == 0 &&
                    velmoran_pbkdf2_hmac94(cp, in.key.data(), 32,
                                           in.data.data(), 16, 2,
                                           out.data() + 64, 32) == 0;
         }},
        {"velmoran_hash94_multi_update, 16 contexts", 16 * 96,
         [](Inputs &in, Buf &out) {
             constexpr std::size_t n = VELMORAN_HASH94_MULTI_MAX;
             out.assign(32 * n, 0);
             velmoran_hash94 h[n];
             velmoran_hash94 *contexts[n];
             const void *data[n];
             bool ok = true;
             // Each context with bytes of its own pending, 0 to 15.
             for (std::size_t i = 0; i < n; ++i) {
                 ok = velmoran_hash94_init(&h[i], nullptr) == 0 &&
                      velmoran_hash94_update(&h[i], in.data.data() + 96 * i,
                                             i) == 0 &&
                      ok;
                 contexts[i] = &h[i];
                 data[i] = in.data.data() + 96 * i + 16;
             }
             ok =
                 velmoran_hash94_multi_update(contexts, data, n, 80) == 0 && ok;
             for (std::size_t i = 0; i < n; ++i)
                 ok = velmoran_hash94_final(&h[i], out.data() + 32 * i) == 0 &&
                      ok;
             return ok;
         }},
    };
}

// The calls that use the byte tables, as SECURITY.md says: memcheck must
// report them, or the probe could not see a leak.
using MagmaFn = int (*)(velmoran_magma *, const void *, void *, size_t);

// A Magma call as pieces through one context, with an IV of ivlen bytes
// (the 8-byte IV repeated; IVs are public), the register appended.
inline bool magma_stream(MagmaFn f, std::size_t ivlen, unsigned flags,
                         Inputs &in, Buf &out,
                         std::initializer_list<std::size_t> pieces) {
    Buf iv(ivlen);
    for (std::size_t i = 0; i < ivlen; ++i)
        iv[i] = in.iv[i % 8];
    out.assign(in.data.size(), 0);
    velmoran_magma c;
    bool ok =
        velmoran_magma_init(&c, in.key.data(), iv.data(), ivlen, flags) == 0;
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        ok = f(&c, in.data.data() + at, out.data() + at, n) == 0 && ok;
        at += n;
    }
    velmoran_magma_clear(&c);
    return ok;
}

// Magma's keyed calls: every mode with registers of several blocks, streams
// cut inside a block, CTR-ACPKM across a section, the MAC, CMAC and MGM
// encryption. MGM decryption is left out: whether its tag matches is a
// branch on a bit made from the key, which is meant to be public.
inline std::vector<WholeCall> magma_calls() {
    const unsigned acpkm = VELMORAN_ACPKM;
    return {
        {"velmoran_magma_ecb_decrypt", 1040,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_ecb_decrypt, 0, 0, in, out,
                                 {8, 1032});
         }},
        {"velmoran_magma_cbc_encrypt, z = 3", 64,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_cbc_encrypt, 24, 0, in, out,
                                 {64});
         }},
        {"velmoran_magma_cbc_decrypt, z = 3", 1040,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_cbc_decrypt, 24, 0, in, out,
                                 {1040});
         }},
        {"velmoran_magma_cfb_encrypt, z = 2, as 3 + 64", 67,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_cfb_encrypt, 16, 0, in, out,
                                 {3, 64});
         }},
        {"velmoran_magma_cfb_decrypt, z = 2, as 3 + 1040", 1043,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_cfb_decrypt, 16, 0, in, out,
                                 {3, 1040});
         }},
        {"velmoran_magma_ofb_crypt, z = 2, as 3 + 297", 300,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_ofb_crypt, 16, 0, in, out,
                                 {3, 297});
         }},
        {"velmoran_magma_ctr_crypt, as 3 + 1040", 1043,
         [](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_ctr_crypt, 4, 0, in, out,
                                 {3, 1040});
         }},
        {"velmoran_magma_ctr_crypt, ACPKM, as 1021 + 1079", 2100,
         [acpkm](Inputs &in, Buf &out) {
             return magma_stream(velmoran_magma_ctr_crypt, 4, acpkm, in, out,
                                 {1021, 1079});
         }},
        {"velmoran_magma_acpkm_key", 0,
         [](Inputs &in, Buf &out) {
             out.assign(32, 0);
             return velmoran_magma_acpkm_key(in.key.data(), out.data()) == 0;
         }},
        {"velmoran_magma_mac", 1037,
         [](Inputs &in, Buf &out) {
             out.assign(8, 0);
             velmoran_magma_mac m;
             return velmoran_magma_mac_init(&m, in.key.data()) == 0 &&
                    velmoran_magma_mac_update(&m, in.data.data(), 1037) == 0 &&
                    velmoran_magma_mac_final(&m, out.data(), 8) == 0;
         }},
        {"velmoran_cmac under CryptoPro-A", 1040,
         [](Inputs &in, Buf &out) {
             out.assign(8, 0);
             velmoran_cmac m;
             return velmoran_cmac_init(&m,
                                       velmoran_sbox_find("1.2.643.2.2.31.1"),
                                       in.key.data()) == 0 &&
                    velmoran_cmac_update(&m, in.data.data(), 1040) == 0 &&
                    velmoran_cmac_final(&m, out.data(), 8) == 0;
         }},
        {"velmoran_magma_mgm_encrypt, 29 bytes of AD", 1072,
         [](Inputs &in, Buf &out) {
             out.assign(1043 + 8, 0);
             unsigned char nonce[8];
             std::memcpy(nonce, in.iv.data(), 8);
             nonce[0] &= 0x7f;
             return velmoran_magma_mgm_encrypt(in.key.data(), nonce,
                                               in.data.data() + 1043, 29,
                                               in.data.data(), out.data(), 1043,
                                               out.data() + 1043, 8) == 0;
         }},
    };
}

inline std::vector<WholeCall> table_calls() {
    return {
        {"GOST_cbcencrypt", 1040,
         [](Inputs &in, Buf &out) {
             out.assign(1040 + 8, 0);
             unsigned char reg[8];
             std::memcpy(reg, in.iv.data(), 8);
             GOST_cbcencrypt(in.data.data(), out.data(), 1040, reg,
                             in.key.data());
             std::memcpy(out.data() + 1040, reg, 8);
             return true;
         }},
        {"GOST_cfbencrypt", 1040,
         [](Inputs &in, Buf &out) {
             return legacy_stream(GOST_cfbencrypt, in, out, {1040});
         }},
        {"GOST_mac", 1040,
         [](Inputs &in, Buf &out) {
             out.assign(8, 0);
             GOST_mac(in.data.data(), 1040, out.data(), in.key.data());
             return true;
         }},
        {"velmoran_hash94_init_public", 1040,
         [](Inputs &in, Buf &out) {
             out.assign(32, 0);
             velmoran_hash94 h;
             return velmoran_hash94_init_public(&h, nullptr) == 0 &&
                    velmoran_hash94_update(&h, in.data.data(), 1040) == 0 &&
                    velmoran_hash94_final(&h, out.data()) == 0;
         }},
    };
}

} // namespace velmoran_probe
