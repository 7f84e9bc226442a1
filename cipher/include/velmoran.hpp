// velmoran.hpp - C++20 interface to libvelmoran, header only.
//
// Thin, allocation-free wrappers over the C functions of velmoran.h: spans
// instead of pointer and length, small value types for the key, the block,
// the digest and the state a mode carries from call to call. Everything is
// noexcept. Where the C functions leave a size to the caller, these check it
// and refuse (return false or an empty optional) without touching anything.
#pragma once

#if !defined(__cplusplus) || __cplusplus < 202002L
// Below C++20 one clear error, and none of what follows.
#error "velmoran.hpp needs C++20 (-std=c++20); from C include velmoran.h"
#else

#include <velmoran.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

namespace velmoran {

using Block = std::array<std::byte, 8>;
using Digest = std::array<std::byte, 32>;
using Mac = std::array<std::byte, 8>;

namespace detail {

// Zeroes n bytes in a way the compiler keeps.
inline void wipe(void *object, std::size_t n) noexcept {
    volatile unsigned char *p = static_cast<unsigned char *>(object);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = 0;
}

} // namespace detail

// A 256-bit key. Its bytes are wiped when it goes out of scope.
struct Key {
    std::array<std::byte, 32> bytes{};

    ~Key() { detail::wipe(bytes.data(), bytes.size()); }
};

// The standard S-box sets (RFC 4357, RFC 7836).
enum class SboxSet {
    Gost3411Test,      // id-GostR3411-94-TestParamSet, the built-in set
    Gost3411CryptoPro, // id-GostR3411-94-CryptoProParamSet
    Gost28147Test,     // id-Gost28147-89-TestParamSet
    CryptoProA,        // id-Gost28147-89-CryptoPro-A-ParamSet
    CryptoProB,        // id-Gost28147-89-CryptoPro-B-ParamSet
    CryptoProC,        // id-Gost28147-89-CryptoPro-C-ParamSet
    CryptoProD,        // id-Gost28147-89-CryptoPro-D-ParamSet
    Tc26Z,             // id-tc26-gost-28147-param-Z
};

inline const velmoran_sbox *sbox(SboxSet set) noexcept {
    return velmoran_sbox_at(static_cast<std::size_t>(set));
}

// The set's OID and identifier.
inline const char *oid(SboxSet set) noexcept {
    return velmoran_sbox_oid(sbox(set));
}
inline const char *name(SboxSet set) noexcept {
    return velmoran_sbox_name(sbox(set));
}

// The set of an OID or identifier, matched exactly.
inline std::optional<SboxSet> find_sbox_set(std::string_view text) noexcept {
    for (std::size_t i = 0; i < VELMORAN_SBOX_COUNT; ++i) {
        const auto set = static_cast<SboxSet>(i);
        if (text == oid(set) || text == name(set))
            return set;
    }
    return std::nullopt;
}

// CBC state: the feedback register, the initialisation vector at the start
// and the last ciphertext block after each call.
struct CbcState {
    Block iv{};
};

// CFB or OFB state: the feedback register and the position (0 to 7) inside
// the current gamma block. Start a stream with the initialisation vector
// and offset 0; pass the same state to each further call of the stream.
struct StreamState {
    Block iv{};
    std::int32_t offset = 0;
};

namespace detail {

inline constexpr std::size_t max_signed_len =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
inline constexpr std::size_t max_unsigned_len =
    static_cast<std::size_t>(std::numeric_limits<std::uint32_t>::max());

constexpr std::size_t whole_blocks(std::size_t len) noexcept {
    return (len + 7) / 8 * 8;
}

constexpr bool valid_offset(const StreamState &state) noexcept {
    return state.offset >= 0 && state.offset <= 7;
}

using StreamFunction = void(const void *, void *, std::uint32_t, void *,
                            std::int32_t *, const void *);

inline bool stream(StreamFunction *function, std::span<const std::byte> in,
                   std::span<std::byte> out, StreamState &state,
                   const Key &key) noexcept {
    if (out.size() < in.size() || in.size() > max_unsigned_len ||
        !valid_offset(state))
        return false;
    function(in.data(), out.data(), static_cast<std::uint32_t>(in.size()),
             state.iv.data(), &state.offset, key.bytes.data());
    return true;
}

} // namespace detail

// One 8-byte block.
inline Block encrypt_block(const Block &in, const Key &key) noexcept {
    Block out;
    GOST_blockencrypt(in.data(), out.data(), key.bytes.data());
    return out;
}

inline Block decrypt_block(const Block &in, const Key &key) noexcept {
    Block out;
    GOST_blockdecrypt(in.data(), out.data(), key.bytes.data());
    return out;
}

// CBC over in.size() bytes (at most 2^31 - 1). Encryption zero-pads a
// trailing partial block and writes whole blocks, so out needs room for
// in.size() rounded up to a multiple of 8; so does decryption, which reads
// that many bytes of in. out may be the same storage as in.
[[nodiscard]] inline bool cbc_encrypt(std::span<const std::byte> in,
                                      std::span<std::byte> out, CbcState &state,
                                      const Key &key) noexcept {
    if (in.size() > detail::max_signed_len ||
        out.size() < detail::whole_blocks(in.size()))
        return false;
    GOST_cbcencrypt(in.data(), out.data(), static_cast<std::int32_t>(in.size()),
                    state.iv.data(), key.bytes.data());
    return true;
}

// Decrypts whole blocks only: in.size() must be a multiple of 8.
[[nodiscard]] inline bool cbc_decrypt(std::span<const std::byte> in,
                                      std::span<std::byte> out, CbcState &state,
                                      const Key &key) noexcept {
    if (in.size() > detail::max_signed_len || in.size() % 8 != 0 ||
        out.size() < in.size())
        return false;
    GOST_cbcdecrypt(in.data(), out.data(), static_cast<std::int32_t>(in.size()),
                    state.iv.data(), key.bytes.data());
    return true;
}

// CFB and OFB byte streams over in.size() bytes (at most 2^32 - 1) into out
// (at least as long; may be the same storage). A CFB stream may be split at
// any byte. OFB re-encrypts the register at every call, so decrypt an OFB
// stream split at the same points as it was encrypted.
[[nodiscard]] inline bool cfb_encrypt(std::span<const std::byte> in,
                                      std::span<std::byte> out,
                                      StreamState &state,
                                      const Key &key) noexcept {
    return detail::stream(GOST_cfbencrypt, in, out, state, key);
}

[[nodiscard]] inline bool cfb_decrypt(std::span<const std::byte> in,
                                      std::span<std::byte> out,
                                      StreamState &state,
                                      const Key &key) noexcept {
    return detail::stream(GOST_cfbdecrypt, in, out, state, key);
}

[[nodiscard]] inline bool ofb_encrypt(std::span<const std::byte> in,
                                      std::span<std::byte> out,
                                      StreamState &state,
                                      const Key &key) noexcept {
    return detail::stream(GOST_ofbencrypt, in, out, state, key);
}

// The same operation as ofb_encrypt.
[[nodiscard]] inline bool ofb_decrypt(std::span<const std::byte> in,
                                      std::span<std::byte> out,
                                      StreamState &state,
                                      const Key &key) noexcept {
    return detail::stream(GOST_ofbdecrypt, in, out, state, key);
}

// The 64-bit MAC of at most 2^31 - 1 bytes.
inline std::optional<Mac> mac(std::span<const std::byte> in,
                              const Key &key) noexcept {
    if (in.size() > detail::max_signed_len)
        return std::nullopt;
    Mac out;
    GOST_mac(in.data(), static_cast<std::int32_t>(in.size()), out.data(),
             key.bytes.data());
    return out;
}

// GOST R 34.11-94 under an S-box set (the built-in test set unless told
// otherwise), incrementally. final() returns the digest and starts the
// object afresh, ready for the next message under the same set.
// Tag for Hash94: the data hashed is public, so the faster kernel that is
// not constant-time may run (velmoran_hash94_init_public). Never for
// secrets.
struct PublicData {
    explicit PublicData() = default;
};
inline constexpr PublicData public_data{};

class Hash94 {
  public:
    explicit Hash94(SboxSet set = SboxSet::Gost3411Test) noexcept
        : set_(set), public_(false) {
        start();
    }
    Hash94(SboxSet set, PublicData) noexcept : set_(set), public_(true) {
        start();
    }
    ~Hash94() { velmoran_hash94_clear(&context_); }

    Hash94 &update(std::span<const std::byte> data) noexcept {
        velmoran_hash94_update(&context_, data.data(), data.size());
        return *this;
    }

    Hash94 &update(std::string_view text) noexcept {
        return update(std::as_bytes(std::span(text.data(), text.size())));
    }

    Digest final() noexcept {
        Digest digest;
        velmoran_hash94_final(&context_, digest.data());
        start();
        return digest;
    }

  private:
    void start() noexcept {
        if (public_)
            velmoran_hash94_init_public(&context_, sbox(set_));
        else
            velmoran_hash94_init(&context_, sbox(set_));
    }

    velmoran_hash94 context_;
    SboxSet set_;
    bool public_;
};

inline Digest hash94(std::span<const std::byte> data,
                     SboxSet set = SboxSet::Gost3411Test) noexcept {
    return Hash94(set).update(data).final();
}

inline Digest hash94(std::string_view text,
                     SboxSet set = SboxSet::Gost3411Test) noexcept {
    return Hash94(set).update(text).final();
}

// HMAC over GOST R 34.11-94 (HMAC_GOSTR3411) under a key of any length.
// final() returns the 32-byte MAC and starts afresh under the same key. The
// keyed state is wiped when the object goes out of scope.
class Hmac94 {
  public:
    explicit Hmac94(std::span<const std::byte> key,
                    SboxSet set = SboxSet::Gost3411Test) noexcept {
        velmoran_hmac94_init(&keyed_, sbox(set), key.data(), key.size());
        context_ = keyed_;
    }
    explicit Hmac94(std::string_view key,
                    SboxSet set = SboxSet::Gost3411Test) noexcept
        : Hmac94(std::as_bytes(std::span(key.data(), key.size())), set) {}
    Hmac94(const Hmac94 &) = default;
    Hmac94 &operator=(const Hmac94 &) = default;
    ~Hmac94() {
        velmoran_hmac94_clear(&keyed_);
        velmoran_hmac94_clear(&context_);
    }

    Hmac94 &update(std::span<const std::byte> data) noexcept {
        velmoran_hmac94_update(&context_, data.data(), data.size());
        return *this;
    }

    Hmac94 &update(std::string_view text) noexcept {
        return update(std::as_bytes(std::span(text.data(), text.size())));
    }

    Digest final() noexcept {
        Digest mac;
        velmoran_hmac94_final(&context_, mac.data());
        context_ = keyed_;
        return mac;
    }

    // final() compared with the expected MAC in constant time: true if they
    // are equal. Starts afresh as final() does.
    [[nodiscard]] bool verify(std::span<const std::byte> expected) noexcept {
        Digest mac = final();
        const bool equal =
            expected.size() == mac.size() &&
            velmoran_verify(mac.data(), expected.data(), mac.size()) == 0;
        detail::wipe(mac.data(), mac.size());
        return equal;
    }

  private:
    velmoran_hmac94 keyed_, context_;
};

// PBKDF2 with HMAC_GOSTR3411: fills out (1 byte up to (2^32 - 1) * 32)
// from the password and the salt in `iterations` (at least 1) rounds;
// false, with out untouched, otherwise.
[[nodiscard]] inline bool
pbkdf2_hmac94(std::span<const std::byte> password,
              std::span<const std::byte> salt, std::uint32_t iterations,
              std::span<std::byte> out,
              SboxSet set = SboxSet::Gost3411Test) noexcept {
    return velmoran_pbkdf2_hmac94(sbox(set), password.data(), password.size(),
                                  salt.data(), salt.size(), iterations,
                                  out.data(), out.size()) == 0;
}

// ---- The standard interface -----------------------------------------

// A GOST 28147-89 context over one set and key: ECB, CBC, CFB and the
// counter mode, with or without CryptoPro key meshing. Use one mode per
// object; a copy carries the stream on independently. Every mode refuses
// (returns false, touching nothing) an out shorter than in, and ECB and CBC
// an in.size() that is not a multiple of 8. out may be the same storage as
// in. The context, key words included, is wiped on destruction.
class Cipher {
  public:
    Cipher(SboxSet set, const Key &key, const Block &iv = {},
           bool key_meshing = false) noexcept {
        velmoran_cipher_init(&context_, sbox(set), key.bytes.data(), iv.data(),
                             key_meshing ? VELMORAN_KEY_MESHING : 0);
    }
    Cipher(const Cipher &) noexcept = default;
    Cipher &operator=(const Cipher &) noexcept = default;
    ~Cipher() { velmoran_cipher_clear(&context_); }

    [[nodiscard]] bool ecb_encrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_ecb_encrypt, in, out);
    }
    [[nodiscard]] bool ecb_decrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_ecb_decrypt, in, out);
    }
    // CBC chains the IV from call to call.
    [[nodiscard]] bool cbc_encrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_cbc_encrypt, in, out);
    }
    [[nodiscard]] bool cbc_decrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_cbc_decrypt, in, out);
    }
    // CFB and the counter mode take any length; any split of a stream
    // gives the bytes of one call.
    [[nodiscard]] bool cfb_encrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_cfb_encrypt, in, out);
    }
    [[nodiscard]] bool cfb_decrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_cfb_decrypt, in, out);
    }
    // The counter mode is its own inverse.
    [[nodiscard]] bool cnt_crypt(std::span<const std::byte> in,
                                 std::span<std::byte> out) noexcept {
        return run(velmoran_cnt_crypt, in, out);
    }

  private:
    using Mode = int(velmoran_cipher *, const void *, void *, std::size_t);

    bool run(Mode *mode, std::span<const std::byte> in,
             std::span<std::byte> out) noexcept {
        return out.size() >= in.size() &&
               mode(&context_, in.data(), out.data(), in.size()) == 0;
    }

    velmoran_cipher context_{};
};

// The key of the next section of a stream under key meshing: the key's own
// ECB decryption of the meshing constant.
inline Key mesh_key(const Key &key,
                    SboxSet set = SboxSet::Gost3411Test) noexcept {
    Key next;
    velmoran_mesh_key(sbox(set), key.bytes.data(), next.bytes.data());
    return next;
}

namespace detail {

// A MAC context of up to 8 bytes kept keyed (IMIT, OMAC1): final()
// returns the 8-byte MAC (a shorter MAC is its prefix) and starts afresh
// under the same key; the derived class's constructor sets keyed_ up and
// copies it into context_. Both are wiped on destruction.
template <class Context, auto Update, auto Final, auto Clear> class KeyedMac {
  public:
    KeyedMac(const KeyedMac &) noexcept = default;
    KeyedMac &operator=(const KeyedMac &) noexcept = default;
    ~KeyedMac() {
        Clear(&keyed_);
        Clear(&context_);
    }

    KeyedMac &update(std::span<const std::byte> data) noexcept {
        Update(&context_, data.data(), data.size());
        return *this;
    }

    // The MAC, or nothing if the context could not take it.
    std::optional<Mac> final() noexcept {
        Mac mac{};
        const bool done = Final(&context_, mac.data(), mac.size()) == 0;
        context_ = keyed_;
        if (!done)
            return std::nullopt;
        return mac;
    }

    // final() compared with the expected MAC (1 to 8 bytes, a prefix of the
    // whole MAC) in constant time: true if they are equal. Starts afresh as
    // final() does.
    [[nodiscard]] bool verify(std::span<const std::byte> expected) noexcept {
        std::optional<Mac> mac = final();
        const bool equal =
            mac && !expected.empty() && expected.size() <= mac->size() &&
            velmoran_verify(mac->data(), expected.data(), expected.size()) == 0;
        if (mac)
            detail::wipe(mac->data(), mac->size());
        return equal;
    }

  protected:
    KeyedMac() = default;
    Context keyed_{}, context_{};
};

} // namespace detail

// IMIT, the standard's MAC, incrementally, starting afresh under the same
// key and IV after final().
class Imit : public detail::KeyedMac<velmoran_imit, velmoran_imit_update,
                                     velmoran_imit_final, velmoran_imit_clear> {
  public:
    Imit(SboxSet set, const Key &key, const Block &iv = {},
         bool key_meshing = false) noexcept {
        velmoran_imit_init(&keyed_, sbox(set), key.bytes.data(), iv.data(),
                           key_meshing ? VELMORAN_KEY_MESHING : 0);
        context_ = keyed_;
    }
};

// ---- Magma ------------------------------------------------------------

// Magma (GOST R 34.12-2015) in the GOST R 34.13 modes under one key. The
// IV's length picks the modes: empty for ECB, 4 bytes for CTR (CTR-ACPKM
// with acpkm), 8 z bytes (z from 1 to 8) for OFB, CBC and CFB over a
// register of z blocks. ok() is false if the constructor's arguments were
// refused; every mode then refuses too. A mode call returns false, with
// nothing written, for what the C call refuses (another mode than the
// first, a mode the IV does not fit, ECB or CBC over a partial block) and
// for an out shorter than in. out may be the same storage as in. The
// context is wiped on destruction.
class Magma {
  public:
    explicit Magma(const Key &key, std::span<const std::byte> iv = {},
                   bool acpkm = false) noexcept
        : ok_(velmoran_magma_init(&context_, key.bytes.data(), iv.data(),
                                  iv.size(), acpkm ? VELMORAN_ACPKM : 0) == 0) {
    }
    Magma(const Magma &) noexcept = default;
    Magma &operator=(const Magma &) noexcept = default;
    ~Magma() { velmoran_magma_clear(&context_); }

    [[nodiscard]] bool ok() const noexcept { return ok_; }

    [[nodiscard]] bool ecb_encrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_magma_ecb_encrypt, in, out);
    }
    [[nodiscard]] bool ecb_decrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_magma_ecb_decrypt, in, out);
    }
    [[nodiscard]] bool cbc_encrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_magma_cbc_encrypt, in, out);
    }
    [[nodiscard]] bool cbc_decrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_magma_cbc_decrypt, in, out);
    }
    // CFB, OFB and CTR take any length; any split of a stream gives the
    // bytes of one call. OFB and CTR are their own inverses.
    [[nodiscard]] bool cfb_encrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_magma_cfb_encrypt, in, out);
    }
    [[nodiscard]] bool cfb_decrypt(std::span<const std::byte> in,
                                   std::span<std::byte> out) noexcept {
        return run(velmoran_magma_cfb_decrypt, in, out);
    }
    [[nodiscard]] bool ofb_crypt(std::span<const std::byte> in,
                                 std::span<std::byte> out) noexcept {
        return run(velmoran_magma_ofb_crypt, in, out);
    }
    [[nodiscard]] bool ctr_crypt(std::span<const std::byte> in,
                                 std::span<std::byte> out) noexcept {
        return run(velmoran_magma_ctr_crypt, in, out);
    }

  private:
    using Mode = int(velmoran_magma *, const void *, void *, std::size_t);

    bool run(Mode *mode, std::span<const std::byte> in,
             std::span<std::byte> out) noexcept {
        return out.size() >= in.size() &&
               mode(&context_, in.data(), out.data(), in.size()) == 0;
    }

    velmoran_magma context_{};
    bool ok_;
};

// The key of the next 1024-byte section of a CTR-ACPKM stream.
inline Key magma_acpkm_key(const Key &key) noexcept {
    Key next;
    velmoran_magma_acpkm_key(key.bytes.data(), next.bytes.data());
    return next;
}

// The GOST R 34.13 MAC with Magma (OMAC1), incrementally.
class MagmaMac
    : public detail::KeyedMac<velmoran_magma_mac, velmoran_magma_mac_update,
                              velmoran_magma_mac_final,
                              velmoran_magma_mac_clear> {
  public:
    explicit MagmaMac(const Key &key) noexcept {
        velmoran_magma_mac_init(&keyed_, key.bytes.data());
        context_ = keyed_;
    }
};

// CMAC (OMAC1) over GOST 28147-89 under a set; with the built-in set it is
// libgcrypt's GCRY_MAC_CMAC_GOST28147.
class Cmac : public detail::KeyedMac<velmoran_cmac, velmoran_cmac_update,
                                     velmoran_cmac_final, velmoran_cmac_clear> {
  public:
    explicit Cmac(const Key &key,
                  SboxSet set = SboxSet::Gost3411Test) noexcept {
        velmoran_cmac_init(&keyed_, sbox(set), key.bytes.data());
        context_ = keyed_;
    }
};

// MGM (RFC 9058) with Magma: encrypts in into out (at least in.size()
// bytes; out may be in) and writes tag.size() bytes (4 to 8) of the tag
// over ad and the ciphertext. false, with nothing written, for a nonce
// with its top bit set or a size out of range.
[[nodiscard]] inline bool magma_mgm_encrypt(const Key &key, const Block &nonce,
                                            std::span<const std::byte> ad,
                                            std::span<const std::byte> in,
                                            std::span<std::byte> out,
                                            std::span<std::byte> tag) noexcept {
    return out.size() >= in.size() &&
           velmoran_magma_mgm_encrypt(key.bytes.data(), nonce.data(), ad.data(),
                                      ad.size(), in.data(), out.data(),
                                      in.size(), tag.data(), tag.size()) == 0;
}

// MGM decryption: true, with the plaintext in out, only if the tag (4 to 8
// bytes) matches; otherwise out is untouched.
[[nodiscard]] inline bool
magma_mgm_decrypt(const Key &key, const Block &nonce,
                  std::span<const std::byte> ad, std::span<const std::byte> in,
                  std::span<std::byte> out,
                  std::span<const std::byte> tag) noexcept {
    return out.size() >= in.size() &&
           velmoran_magma_mgm_decrypt(key.bytes.data(), nonce.data(), ad.data(),
                                      ad.size(), in.data(), out.data(),
                                      in.size(), tag.data(), tag.size()) == 0;
}

} // namespace velmoran

#endif
