#include "modes.hpp"

#include <cstring>

namespace kapril {

namespace {

struct CipherContext {
    velmoran_cipher c;
    ~CipherContext() { velmoran_cipher_clear(&c); }
};

struct MagmaContext {
    velmoran_magma c;
    ~MagmaContext() { velmoran_magma_clear(&c); }
};

struct ImitContext {
    velmoran_imit m;
    ~ImitContext() { velmoran_imit_clear(&m); }
};

unsigned flags_of(const State &st) {
    return st.meshing() ? VELMORAN_KEY_MESHING : 0u;
}

bool start(CipherContext &x, const State &st, const unsigned char *key,
           const unsigned char *iv, unsigned flags) {
    return ok(velmoran_cipher_init, &x.c, sbox_of(st),
              static_cast<const void *>(key), static_cast<const void *>(iv),
              flags);
}

using Crypt = int(velmoran_cipher *, const void *, void *, size_t);

bool crypt(Crypt *f, CipherContext &x, const unsigned char *in,
           unsigned char *out, std::size_t len) {
    return len == 0 || ok(f, &x.c, static_cast<const void *>(in),
                          static_cast<void *>(out), len);
}

using MagmaCrypt = int(velmoran_magma *, const void *, void *, size_t);

bool start_magma(MagmaContext &x, const unsigned char *key,
                 const unsigned char *iv, std::size_t ivlen, unsigned flags) {
    return ok(velmoran_magma_init, &x.c, static_cast<const void *>(key),
              static_cast<const void *>(iv), ivlen, flags);
}

bool crypt_magma(MagmaCrypt *f, MagmaContext &x, const unsigned char *in,
                 unsigned char *out, std::size_t len) {
    return len == 0 || ok(f, &x.c, static_cast<const void *>(in),
                          static_cast<void *>(out), len);
}

// ECB under the state's cipher and the given key.
bool ecb(const State &st, const unsigned char *key, bool decrypt,
         const unsigned char *in, unsigned char *out, std::size_t len) {
    if (st.magma()) {
        MagmaContext x;
        return start_magma(x, key, nullptr, 0, 0) &&
               crypt_magma(decrypt ? velmoran_magma_ecb_decrypt
                                   : velmoran_magma_ecb_encrypt,
                           x, in, out, len);
    }
    CipherContext x;
    return start(x, st, key, nullptr, 0) &&
           crypt(decrypt ? velmoran_ecb_decrypt : velmoran_ecb_encrypt, x, in,
                 out, len);
}

// The key of the next section. The library meshes inside a context; a
// state carries the key of its current section, so the package takes the
// same step when a stream moves on to the next section.
bool mesh(const State &st, unsigned char *key) {
    return ok(velmoran_mesh_key, sbox_of(st), static_cast<const void *>(key),
              static_cast<void *>(key));
}

// The bytes a context set up afresh runs before the new ones, and the new
// ones, as one stream from the section's start.
struct Joined {
    const unsigned char *first, *second;
    uint32_t split;
    unsigned char at(uint64_t i) const {
        return i < split ? first[i] : second[i - split];
    }
};

// CFB: the context starts at the section's start from its register and
// runs the section's input again, which brings it to where the stream
// stands, meshing count included. At a new section the register is the
// last ciphertext block, under meshing encrypted with the new key, as the
// library does when it meshes.
bool run_cfb(State &st, const unsigned char *in, unsigned char *out,
             std::size_t len) {
    const uint32_t s0 = st.section;
    Crypt *f = st.decrypting() ? velmoran_cfb_decrypt : velmoran_cfb_encrypt;
    unsigned char again[kSection];
    CipherContext x;
    bool done = start(x, st, st.key, st.value, flags_of(st)) &&
                crypt(f, x, st.data, again, s0) && crypt(f, x, in, out, len);
    const Joined ciphertext{st.decrypting() ? st.data : again,
                            st.decrypting() ? in : out, s0};
    const uint64_t total = s0 + len;
    if (done && total >= kSection) {
        const uint64_t at = total / kSection * kSection;
        unsigned char last[8];
        for (int i = 0; i < 8; ++i)
            last[i] = ciphertext.at(at - 8 + i);
        if (st.meshing()) {
            for (uint64_t n = total / kSection; n > 0 && done; --n)
                done = mesh(st, st.key);
            done = done && ecb(st, st.key, false, last, st.value, 8);
        } else {
            std::memcpy(st.value, last, 8);
        }
        // The new section starts inside the new bytes: s0 < kSection.
        st.section = static_cast<uint32_t>(total - at);
        std::memcpy(st.data, in + (at - s0), st.section);
    } else if (done) {
        std::memcpy(st.data + s0, in, len);
        st.section = static_cast<uint32_t>(total);
    }
    wipe(again, sizeof again);
    st.position += len;
    return done;
}

// The counter mode: the context starts at the section's start and runs
// over as many zero bytes as the section has had. At a new section it
// starts from the counter whose encryption was the last gamma block: under
// meshing that counter itself (the library encrypts it with the new key,
// as init encrypts an IV), otherwise its decryption.
bool run_cnt(State &st, const unsigned char *in, unsigned char *out,
             std::size_t len) {
    const uint32_t s0 = st.section;
    unsigned char gamma[kSection] = {};
    CipherContext x;
    bool done = start(x, st, st.key, st.value, flags_of(st)) &&
                crypt(velmoran_cnt_crypt, x, gamma, gamma, s0) &&
                crypt(velmoran_cnt_crypt, x, in, out, len);
    const uint64_t total = s0 + len;
    if (done && total >= kSection) {
        const uint64_t at = total / kSection * kSection;
        unsigned char last[8], counter[8];
        for (int i = 0; i < 8; ++i) {
            const uint64_t j = at - 8 + i;
            last[i] =
                j < s0 ? gamma[j]
                       : static_cast<unsigned char>(in[j - s0] ^ out[j - s0]);
        }
        if (st.meshing()) {
            for (uint64_t n = total / kSection; n > 1 && done; --n)
                done = mesh(st, st.key);
            done = done && ecb(st, st.key, true, last, st.value, 8) &&
                   mesh(st, st.key);
        } else {
            done = ecb(st, st.key, true, last, counter, 8) &&
                   ecb(st, st.key, true, counter, st.value, 8);
        }
        st.section = static_cast<uint32_t>(total - at);
        wipe(last, sizeof last);
        wipe(counter, sizeof counter);
    } else {
        st.section = static_cast<uint32_t>(total);
    }
    wipe(gamma, sizeof gamma);
    st.position += len;
    return done;
}

bool run_cbc(State &st, const unsigned char *in, unsigned char *out,
             std::size_t len) {
    CipherContext x;
    const bool done =
        start(x, st, st.key, st.value, 0) &&
        crypt(st.decrypting() ? velmoran_cbc_decrypt : velmoran_cbc_encrypt, x,
              in, out, len);
    if (done && len >= 8)
        std::memcpy(st.value, (st.decrypting() ? in : out) + len - 8, 8);
    st.position += len;
    return done;
}

// Magma's modes with a register of z blocks (CBC, CFB, OFB): each block
// takes the register's oldest block and pushes its own (the ciphertext, or
// the gamma in OFB), so after a run the register is the last z of those
// blocks, the first of them coming from the register before.
template <class Block>
void push_blocks(State &st, Block block, uint64_t bytes) {
    unsigned char next[VELMORAN_MAGMA_MAX_IV_BYTES];
    const uint32_t z = st.value_len;
    for (uint32_t i = 0; i < z; ++i) {
        const uint64_t j = bytes + i; // in the register, then the blocks
        next[i] = j < z ? st.value[j] : block(j - z);
    }
    std::memcpy(st.value, next, z);
    wipe(next, sizeof next);
}

bool run_magma_cbc(State &st, const unsigned char *in, unsigned char *out,
                   std::size_t len) {
    MagmaContext x;
    const bool done = start_magma(x, st.key, st.value, st.value_len, 0) &&
                      crypt_magma(st.decrypting() ? velmoran_magma_cbc_decrypt
                                                  : velmoran_magma_cbc_encrypt,
                                  x, in, out, len);
    const unsigned char *ciphertext = st.decrypting() ? in : out;
    push_blocks(
        st, [&](uint64_t i) { return ciphertext[i]; }, len);
    st.position += len;
    return done;
}

// CFB and OFB: the context starts at the last block boundary from the
// register and runs the bytes since then again (CFB their input, OFB zero
// bytes, whose output is the gamma), so it stands where the stream stands.
bool run_magma_feedback(State &st, const unsigned char *in, unsigned char *out,
                        std::size_t len) {
    const bool cfb = st.mode == Mode::Cfb;
    const uint32_t s0 = st.section;
    MagmaCrypt *f = !cfb              ? velmoran_magma_ofb_crypt
                    : st.decrypting() ? velmoran_magma_cfb_decrypt
                                      : velmoran_magma_cfb_encrypt;
    unsigned char before[8] = {}, again[8];
    if (cfb)
        std::memcpy(before, st.data, s0);
    MagmaContext x;
    const bool done = start_magma(x, st.key, st.value, st.value_len, 0) &&
                      crypt_magma(f, x, before, again, s0) &&
                      crypt_magma(f, x, in, out, len);
    // The blocks the register takes: CFB's ciphertext, OFB's gamma.
    const auto pushed = [&](uint64_t i) -> unsigned char {
        if (!cfb)
            return i < s0
                       ? again[i]
                       : static_cast<unsigned char>(in[i - s0] ^ out[i - s0]);
        if (st.decrypting())
            return i < s0 ? before[i] : in[i - s0];
        return i < s0 ? again[i] : out[i - s0];
    };
    const uint64_t total = s0 + len, whole = total / 8 * 8;
    push_blocks(st, pushed, whole);
    st.section = static_cast<uint32_t>(total - whole);
    if (cfb)
        for (uint32_t i = 0; i < st.section; ++i) {
            const uint64_t j = whole + i;
            st.data[i] = j < s0 ? before[j] : in[j - s0];
        }
    wipe(before, sizeof before);
    wipe(again, sizeof again);
    st.position += len;
    return done;
}

// CTR-ACPKM's next section key.
bool acpkm_step(unsigned char *key) {
    return ok(velmoran_magma_acpkm_key, static_cast<const void *>(key),
              static_cast<void *>(key));
}

// Magma CTR. The library's context counts from the IV's first counter
// block, so it runs a stream from its start; a later piece makes its
// counter blocks, IV || 00000000 plus the block's number modulo 2^64
// (big-endian), and encrypts them in ECB. The state's key is the one of
// the section that holds the next byte.
bool run_magma_ctr(State &st, const unsigned char *in, unsigned char *out,
                   std::size_t len) {
    const bool acpkm = (st.options & kAcpkm) != 0;
    bool done = true;
    uint64_t pos = st.position;
    if (pos == 0) {
        MagmaContext x;
        done = start_magma(x, st.key, st.value, st.value_len,
                           acpkm ? VELMORAN_ACPKM : 0u) &&
               crypt_magma(velmoran_magma_ctr_crypt, x, in, out, len);
        for (uint64_t n = acpkm ? len / kSection : 0; n > 0 && done; --n)
            done = acpkm_step(st.key);
        st.position = len;
        return done;
    }
    const uint64_t first = static_cast<uint64_t>(st.value[0]) << 56 |
                           static_cast<uint64_t>(st.value[1]) << 48 |
                           static_cast<uint64_t>(st.value[2]) << 40 |
                           static_cast<uint64_t>(st.value[3]) << 32;
    unsigned char gamma[kSection];
    for (std::size_t at = 0; at < len && done;) {
        const uint64_t block = pos / 8;
        const std::size_t skip = pos % 8;
        std::size_t n = (skip + (len - at) + 7) / 8;
        const std::size_t room =
            acpkm ? (kSection - pos % kSection + 7) / 8 : sizeof gamma / 8;
        if (n > room)
            n = room;
        if (n > sizeof gamma / 8)
            n = sizeof gamma / 8;
        for (std::size_t i = 0; i < n; ++i) {
            const uint64_t counter = first + block + i;
            for (int b = 0; b < 8; ++b)
                gamma[8 * i + b] =
                    static_cast<unsigned char>(counter >> (56 - 8 * b));
        }
        done = ecb(st, st.key, false, gamma, gamma, 8 * n);
        std::size_t take = 8 * n - skip;
        if (take > len - at)
            take = len - at;
        for (std::size_t i = 0; i < take; ++i)
            out[at + i] =
                static_cast<unsigned char>(in[at + i] ^ gamma[skip + i]);
        at += take;
        pos += take;
        if (done && acpkm && pos % kSection == 0)
            done = acpkm_step(st.key);
    }
    wipe(gamma, sizeof gamma);
    st.position = pos;
    return done;
}

bool start_imit(ImitContext &x, const State &st) {
    return ok(velmoran_imit_init, &x.m, sbox_of(st),
              static_cast<const void *>(st.key),
              static_cast<const void *>(st.value), flags_of(st));
}

bool update_imit(ImitContext &x, const unsigned char *in, std::size_t len) {
    return len == 0 ||
           ok(velmoran_imit_update, &x.m, static_cast<const void *>(in), len);
}

// The IMIT state after a section is the MAC's whole state once the
// section's last block is in: a context over the section alone gives it.
// Its IMIT state, not the key, is what the library carries across a
// meshing.
bool absorb_imit(State &st, const unsigned char *in, std::size_t len) {
    std::size_t used = 0;
    unsigned char section[kSection];
    bool done = true;
    while (done && st.section + (len - used) > kMaxCarried) {
        const uint32_t carried = st.section < kSection ? st.section : kSection;
        std::memcpy(section, st.data, carried);
        std::memcpy(section + carried, in + used, kSection - carried);
        used += kSection - carried;
        std::memmove(st.data, st.data + carried, st.section - carried);
        st.section -= carried;
        ImitContext x;
        done = start_imit(x, st) && update_imit(x, section, kSection) &&
               ok(velmoran_imit_final, &x.m, static_cast<void *>(st.value),
                  static_cast<size_t>(8)) &&
               (!st.meshing() || mesh(st, st.key));
    }
    std::memcpy(st.data + st.section, in + used, len - used);
    st.section += static_cast<uint32_t>(len - used);
    st.position += len;
    wipe(section, sizeof section);
    return done;
}

bool imit_result(const State &st, unsigned char *mac) {
    ImitContext x;
    return start_imit(x, st) && update_imit(x, st.data, st.section) &&
           ok(velmoran_imit_final, &x.m, static_cast<void *>(mac),
              static_cast<size_t>(st.maclen));
}

// CMAC (OMAC1) and Magma's MAC run the message's blocks through CBC from
// zero and treat the last one apart. A state keeps the message's last 1 to
// 8 bytes back and, as its value, the CBC-MAC of the blocks before them:
// the last CBC ciphertext block, which a CBC context started from the
// value gives for the next blocks.
class CbcMac {
  public:
    CbcMac(const State &st) : st_(st) {}
    ~CbcMac() {
        velmoran_cipher_clear(&set_.c);
        velmoran_magma_clear(&magma_.c);
    }
    bool begin() {
        return st_.magma() ? start_magma(magma_, st_.key, st_.value, 8, 0)
                           : start(set_, st_, st_.key, st_.value, 0);
    }
    // Whole blocks; the last ciphertext block into last.
    bool run(const unsigned char *in, std::size_t len, unsigned char *last) {
        unsigned char out[kSection];
        bool done = true;
        for (std::size_t at = 0; at < len && done;) {
            const std::size_t n = len - at < sizeof out ? len - at : sizeof out;
            done = st_.magma()
                       ? crypt_magma(velmoran_magma_cbc_encrypt, magma_,
                                     in + at, out, n)
                       : crypt(velmoran_cbc_encrypt, set_, in + at, out, n);
            std::memcpy(last, out + n - 8, 8);
            at += n;
        }
        wipe(out, sizeof out);
        return done;
    }

  private:
    const State &st_;
    CipherContext set_;
    MagmaContext magma_;
};

bool absorb_cmac(State &st, const unsigned char *in, std::size_t len) {
    const uint64_t total = st.section + len;
    if (total == 0)
        return true;
    const std::size_t keep = static_cast<std::size_t>((total - 1) % 8 + 1);
    const std::size_t blocks = static_cast<std::size_t>(total - keep);
    bool done = true;
    if (blocks > 0) {
        // The carried bytes and the first of the new make up a block.
        unsigned char head[8];
        const std::size_t from_in = 8 - st.section;
        std::memcpy(head, st.data, st.section);
        std::memcpy(head + st.section, in, from_in);
        CbcMac cbc(st);
        unsigned char last[8];
        done = cbc.begin() && cbc.run(head, 8, last) &&
               cbc.run(in + from_in, blocks - 8, last);
        std::memcpy(st.value, last, 8);
        std::memcpy(st.data, in + (blocks - st.section), keep);
        wipe(head, sizeof head);
        wipe(last, sizeof last);
    } else {
        std::memcpy(st.data + st.section, in, len);
    }
    st.section = static_cast<uint32_t>(keep);
    st.position += len;
    return done;
}

// A MAC context brought to the state: a block whose encryption is the
// value stands for the blocks before, then the bytes kept back.
template <class Context, class Update, class Final>
bool cbc_mac_result(const State &st, Context &m, Update update, Final final,
                    unsigned char *mac) {
    unsigned char stand_in[8];
    const bool any = st.position > st.section;
    bool done = !any || ecb(st, st.key, true, st.value, stand_in, 8);
    done = done && (!any || ok(update, &m, static_cast<const void *>(stand_in),
                               static_cast<size_t>(8)));
    done = done && (st.section == 0 ||
                    ok(update, &m, static_cast<const void *>(st.data),
                       static_cast<size_t>(st.section)));
    done = done && ok(final, &m, static_cast<void *>(mac),
                      static_cast<size_t>(st.maclen));
    wipe(stand_in, sizeof stand_in);
    return done;
}

bool cmac_result(const State &st, unsigned char *mac) {
    if (st.magma()) {
        velmoran_magma_mac m;
        const bool done = ok(velmoran_magma_mac_init, &m,
                             static_cast<const void *>(st.key)) &&
                          cbc_mac_result(st, m, velmoran_magma_mac_update,
                                         velmoran_magma_mac_final, mac);
        velmoran_magma_mac_clear(&m);
        return done;
    }
    velmoran_cmac m;
    const bool done =
        ok(velmoran_cmac_init, &m, sbox_of(st),
           static_cast<const void *>(st.key)) &&
        cbc_mac_result(st, m, velmoran_cmac_update, velmoran_cmac_final, mac);
    velmoran_cmac_clear(&m);
    return done;
}

} // namespace

bool run_stream(State &st, const unsigned char *in, unsigned char *out,
                std::size_t len) {
    if (len == 0)
        return true;
    switch (st.mode) {
    case Mode::Ecb:
        st.position += len;
        return ecb(st, st.key, st.decrypting(), in, out, len);
    case Mode::Cbc:
        return st.magma() ? run_magma_cbc(st, in, out, len)
                          : run_cbc(st, in, out, len);
    case Mode::Cfb:
        return st.magma() ? run_magma_feedback(st, in, out, len)
                          : run_cfb(st, in, out, len);
    case Mode::Ofb: return run_magma_feedback(st, in, out, len);
    case Mode::Ctr: return run_magma_ctr(st, in, out, len);
    case Mode::Cnt: return run_cnt(st, in, out, len);
    case Mode::None: break;
    }
    return false;
}

bool absorb_mac(State &st, const unsigned char *in, std::size_t len) {
    return st.kind == Kind::Cmac ? absorb_cmac(st, in, len)
                                 : absorb_imit(st, in, len);
}

bool mac_result(const State &st, unsigned char *mac) {
    return st.kind == Kind::Cmac ? cmac_result(st, mac) : imit_result(st, mac);
}

} // namespace kapril
