#include "modes.hpp"

#include <cstring>

namespace kapril {

namespace {

// RFC 4357's key meshing constant: after each section the key becomes its
// own ECB decryption of these 32 bytes. The library meshes inside a
// context; a state carries the key of its current section, so the package
// takes the same step when a stream moves on to the next section.
constexpr unsigned char kMeshConstant[32] = {
    0x69, 0x00, 0x72, 0x22, 0x64, 0xC9, 0x04, 0x23, 0x8D, 0x3A, 0xDB,
    0x96, 0x46, 0xE9, 0x2A, 0xC4, 0x18, 0xFE, 0xAC, 0x94, 0x00, 0xED,
    0x07, 0x12, 0xC0, 0x86, 0xDC, 0xC2, 0xEF, 0x4C, 0xA9, 0x2B};

struct CipherContext {
    velmoran_cipher c;
    ~CipherContext() { velmoran_cipher_clear(&c); }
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

// ECB under the state's set and the given key.
bool ecb(const State &st, const unsigned char *key, bool decrypt,
         const unsigned char *in, unsigned char *out, std::size_t len) {
    CipherContext x;
    return start(x, st, key, nullptr, 0) &&
           crypt(decrypt ? velmoran_ecb_decrypt : velmoran_ecb_encrypt, x, in,
                 out, len);
}

// The key of the next section.
bool mesh(const State &st, unsigned char *key) {
    unsigned char next[32];
    const bool done = ecb(st, key, true, kMeshConstant, next, sizeof next);
    std::memcpy(key, next, sizeof next);
    wipe(next, sizeof next);
    return done;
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

bool start_imit(ImitContext &x, const State &st) {
    return ok(velmoran_imit_init, &x.m, sbox_of(st),
              static_cast<const void *>(st.key),
              static_cast<const void *>(st.value), flags_of(st));
}

bool update_imit(ImitContext &x, const unsigned char *in, std::size_t len) {
    return len == 0 ||
           ok(velmoran_imit_update, &x.m, static_cast<const void *>(in), len);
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
    case Mode::Cbc: return run_cbc(st, in, out, len);
    case Mode::Cfb: return run_cfb(st, in, out, len);
    case Mode::Cnt: return run_cnt(st, in, out, len);
    case Mode::None: break;
    }
    return false;
}

// The IMIT state after a section is the MAC's whole state once the
// section's last block is in: a context over the section alone gives it.
// Its IMIT state, not the key, is what the library carries across a
// meshing.
bool absorb_mac(State &st, const unsigned char *in, std::size_t len) {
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
                  sizeof st.value) &&
               (!st.meshing() || mesh(st, st.key));
    }
    std::memcpy(st.data + st.section, in + used, len - used);
    st.section += static_cast<uint32_t>(len - used);
    st.position += len;
    wipe(section, sizeof section);
    return done;
}

bool mac_result(const State &st, unsigned char *mac) {
    ImitContext x;
    return start_imit(x, st) && update_imit(x, st.data, st.section) &&
           ok(velmoran_imit_final, &x.m, static_cast<void *>(mac),
              static_cast<size_t>(st.maclen));
}

} // namespace kapril
