// The standard interface and Magma from REXX: encryption and decryption
// under any standard S-box set or Magma in one call or in pieces, the IMIT,
// CMAC and Magma's MAC likewise, MGM, the hash under a set, its HMAC and
// PBKDF2. A stream in pieces keeps its state in a variable of the caller
// named by an argument, as the CFB and OFB functions keep their register;
// a MAC, the hash and its HMAC in pieces pass their state from call to
// call as KAPRIL_hashcontinue passes a hash context.
#include "call.hpp"
#include "modes.hpp"
#include "state.hpp"
#include "variables.hpp"

#include <cstring>

using namespace kapril;

namespace {

constexpr ULONG kKey = VELMORAN_KEY_BYTES;
constexpr ULONG kBlock = VELMORAN_BLOCK_BYTES;
constexpr ULONG kDigest = VELMORAN_HASH94_BYTES;
// The largest result of one call of KAPRIL_pbkdf2.
constexpr uint64_t kMaxDerived = 0x7fffffff;

// The options argument: none, or the one option the mode allows (M,
// CryptoPro key meshing; A, CTR-ACPKM), as the bit it sets.
bool read_options(ULONG argc, const RXSTRING *argv, ULONG i, uint8_t allowed,
                  State &st) {
    if (absent(argc, argv, i))
        return true;
    if (allowed == kMeshing && word_is(argv[i], "M"))
        st.options = kMeshing;
    else if (allowed == kAcpkm && word_is(argv[i], "A"))
        st.options = kAcpkm;
    else
        return false;
    return true;
}

// The IV lengths a mode takes: none, one length, or whole blocks up to
// Magma's longest register.
enum class IvRule { None, Block, MagmaCtr, Register };

IvRule iv_rule(const State &st) {
    if (st.mode == Mode::Ecb)
        return IvRule::None;
    if (!st.magma())
        return IvRule::Block;
    return st.mode == Mode::Ctr ? IvRule::MagmaCtr : IvRule::Register;
}

bool iv_fits(IvRule rule, ULONG n) {
    switch (rule) {
    case IvRule::None: return n == 0;
    case IvRule::Block: return n == kBlock;
    case IvRule::MagmaCtr: return n == VELMORAN_MAGMA_CTR_IV_BYTES;
    case IvRule::Register:
        return n >= kBlock && n <= VELMORAN_MAGMA_MAX_IV_BYTES &&
               n % kBlock == 0;
    }
    return false;
}

// The IV argument, absent meaning none, into st.value.
bool read_iv(ULONG argc, const RXSTRING *argv, ULONG i, IvRule rule,
             State &st) {
    const ULONG n = absent(argc, argv, i) ? 0 : argv[i].strlength;
    if (!iv_fits(rule, n))
        return false;
    std::memcpy(st.value, n > 0 ? argv[i].strptr : "", n);
    // Under a set every value is a block, zero for ECB.
    st.value_len = static_cast<uint8_t>(st.magma() ? n : kBlock);
    return true;
}

// The IMIT's optional IV: 8 bytes, zero when absent.
bool read_imit_iv(ULONG argc, const RXSTRING *argv, ULONG i, State &st) {
    return absent(argc, argv, i) || read_iv(argc, argv, i, IvRule::Block, st);
}

// An optional MAC length from 1 to max, the default when absent.
bool read_length(ULONG argc, const RXSTRING *argv, ULONG i, uint8_t fallback,
                 uint64_t min, uint64_t max, uint8_t *length) {
    uint64_t n = fallback;
    if (!absent(argc, argv, i) && (!read_count(argv[i], max, &n) || n < min))
        return false;
    *length = static_cast<uint8_t>(n);
    return true;
}

bool read_key(const RXSTRING &key, State &st) {
    if (key.strptr == nullptr || key.strlength != kKey)
        return false;
    std::memcpy(st.key, key.strptr, kKey);
    return true;
}

// The option a mode allows: meshing for CFB and the counter mode under a
// set, ACPKM for Magma's CTR.
uint8_t option_of(const State &st) {
    if (st.magma())
        return st.mode == Mode::Ctr ? kAcpkm : 0;
    return st.mode == Mode::Cfb || st.mode == Mode::Cnt ? kMeshing : 0;
}

// key, cipher, mode [, iv [, options]] from argv[first].
bool start_cipher(State &st, Kind kind, ULONG argc, const RXSTRING *argv,
                  ULONG first) {
    st.kind = kind;
    return read_key(argv[first], st) &&
           find_cipher(argv[first + 1], &st.cipher) &&
           find_mode(argv[first + 2], st.magma(), &st.mode) &&
           read_iv(argc, argv, first + 3, iv_rule(st), st) &&
           read_options(argc, argv, first + 4, option_of(st), st);
}

// key, set [, length [, iv [, options]]] from argv[first].
bool start_imit(State &st, ULONG argc, const RXSTRING *argv, ULONG first) {
    st.kind = Kind::Imit;
    return read_key(argv[first], st) && find_set(argv[first + 1], &st.cipher) &&
           read_length(argc, argv, first + 2, 4, 1, 8, &st.maclen) &&
           read_imit_iv(argc, argv, first + 3, st) &&
           read_options(argc, argv, first + 4, kMeshing, st);
}

// key, cipher [, length] from argv[first]: CMAC under a set, Magma's MAC.
bool start_cmac(State &st, ULONG argc, const RXSTRING *argv, ULONG first) {
    st.kind = Kind::Cmac;
    return read_key(argv[first], st) &&
           find_cipher(argv[first + 1], &st.cipher) &&
           read_length(argc, argv, first + 2, VELMORAN_MAGMA_MAC_BYTES, 1,
                       VELMORAN_MAGMA_MAC_BYTES, &st.maclen);
}

bool whole_blocks(const State &st, ULONG len) {
    return (st.mode != Mode::Ecb && st.mode != Mode::Cbc) || len % kBlock == 0;
}

// The state string as the result.
APIRET state_result(const State &st, const kapril_host *host,
                    PRXSTRING result) {
    const RXSTRING original = *result;
    const ULONG n = state_bytes(st);
    unsigned char *out = result_storage(host, result, n);
    if (out == nullptr)
        return kBadCall;
    if (!write_state(st, out)) {
        restore_result(host, result, original);
        return kBadCall;
    }
    result->strlength = n;
    return kOk;
}

// The stream run on the data into the result.
APIRET stream_result(State &st, const RXSTRING &data, const kapril_host *host,
                     PRXSTRING result) {
    if (!whole_blocks(st, data.strlength))
        return kBadCall;
    const RXSTRING original = *result;
    unsigned char *out = result_storage(host, result, data.strlength);
    if (out == nullptr)
        return kBadCall;
    if (!run_stream(st, reinterpret_cast<const unsigned char *>(data.strptr),
                    out, data.strlength)) {
        wipe(out, data.strlength);
        restore_result(host, result, original);
        return kBadCall;
    }
    result->strlength = data.strlength;
    return kOk;
}

APIRET crypt_call(Kind kind, const kapril_host *host, ULONG argc,
                  const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (!count_between(argc, argv, 4, 6) ||
        !start_cipher(st, kind, argc, argv, 1))
        return kBadCall;
    return stream_result(st, argv[0], host, result);
}

APIRET start_call(Kind kind, const kapril_host *host, ULONG argc,
                  const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (!count_between(argc, argv, 3, 5) ||
        !start_cipher(st, kind, argc, argv, 0))
        return kBadCall;
    return state_result(st, host, result);
}

// data, name of the state variable: the variable's state runs on the data
// and is written back moved on.
APIRET next_call(Kind kind, const kapril_host *host, ULONG argc,
                 const RXSTRING *argv, PRXSTRING result) {
    if (argc != 2 || argv[0].strptr == nullptr || argv[1].strptr == nullptr ||
        argv[1].strlength == 0)
        return kBadCall;
    const RXSTRING *const names[1] = {&argv[1]};
    Variables<1> var(host, names);
    State st;
    if (!var.fetch() || !read_state(var.value(0), &st) || st.kind != kind)
        return kBadCall;
    const RXSTRING original = *result;
    const APIRET rc = stream_result(st, argv[0], host, result);
    if (rc != kOk)
        return rc;
    unsigned char text[kMaxStateBytes];
    const ULONG n = state_bytes(st);
    RXSTRING values[1] = {{n, reinterpret_cast<char *>(text)}};
    const bool stored = write_state(st, text) && var.store(values);
    wipe(text, sizeof text);
    if (!stored) {
        wipe(result->strptr, result->strlength);
        restore_result(host, result, original);
        return kBadCall;
    }
    return kOk;
}

// A MAC state argument of the kind back.
bool read_mac_state(const RXSTRING &s, Kind kind, State &st) {
    return read_state(s, &st) && st.kind == kind;
}

// MAC functions: one call, start, continue, final; the start's arguments
// after the data, count from min to max.
using MacStart = bool(State &, ULONG, const RXSTRING *, ULONG);
APIRET mac_final_call(Kind kind, const kapril_host *host, ULONG argc,
                      const RXSTRING *argv, PRXSTRING result);

APIRET mac_output(const State &st, const kapril_host *host, PRXSTRING result) {
    const RXSTRING original = *result;
    unsigned char *out = result_storage(host, result, st.maclen);
    if (out == nullptr)
        return kBadCall;
    if (!mac_result(st, out)) {
        restore_result(host, result, original);
        return kBadCall;
    }
    result->strlength = st.maclen;
    return kOk;
}

bool absorb(State &st, const RXSTRING &data) {
    return absorb_mac(st, reinterpret_cast<const unsigned char *>(data.strptr),
                      data.strlength);
}

// A set argument as the library takes it.
bool read_set(const RXSTRING &name, const velmoran_sbox **s) {
    State st;
    if (!find_set(name, &st.cipher))
        return false;
    *s = sbox_of(st);
    return true;
}

// A 32-byte result computed into the result storage.
template <class Compute>
APIRET digest_result(const kapril_host *host, PRXSTRING result, ULONG size,
                     Compute compute) {
    const RXSTRING original = *result;
    unsigned char *out = result_storage(host, result, size);
    if (out == nullptr)
        return kBadCall;
    if (!compute(out)) {
        wipe(out, size);
        restore_result(host, result, original);
        return kBadCall;
    }
    result->strlength = size;
    return kOk;
}

APIRET mac_call(MacStart *start, ULONG min, ULONG max, const kapril_host *host,
                ULONG argc, const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (!count_between(argc, argv, min + 1, max + 1) ||
        !start(st, argc, argv, 1) || !absorb(st, argv[0]))
        return kBadCall;
    return mac_output(st, host, result);
}

APIRET mac_start_call(MacStart *start, ULONG min, ULONG max,
                      const kapril_host *host, ULONG argc, const RXSTRING *argv,
                      PRXSTRING result) {
    State st;
    if (!count_between(argc, argv, min, max) || !start(st, argc, argv, 0))
        return kBadCall;
    return state_result(st, host, result);
}

APIRET mac_continue_call(Kind kind, const kapril_host *host, ULONG argc,
                         const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (argc != 2 || argv[0].strptr == nullptr ||
        !read_mac_state(argv[1], kind, st) || !absorb(st, argv[0]))
        return kBadCall;
    return state_result(st, host, result);
}

APIRET mac_final_call(Kind kind, const kapril_host *host, ULONG argc,
                      const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (argc != 1 || !read_mac_state(argv[0], kind, st))
        return kBadCall;
    return mac_output(st, host, result);
}

// The hash and its HMAC in pieces: the library's context saved into a
// state's data after each call and set up from it again at the next.
//
// In the saved bytes (velmoran.h gives their order) the kind is the byte
// after the tag, version and set. The package's hashes are never of the
// public-data kind, whose kernel is not constant-time: a state of that
// kind is not one it wrote (the library refuses it in an HMAC state
// itself).
constexpr std::size_t kKind = 6;

struct Hash94 {
    using Context = velmoran_hash94;
    static constexpr Kind kind = Kind::Hash;
    static constexpr auto save = velmoran_hash94_save;
    static constexpr auto restore = velmoran_hash94_restore;
    static constexpr auto update = velmoran_hash94_update;
    static constexpr auto final = velmoran_hash94_final;
    static constexpr auto clear = velmoran_hash94_clear;
    static bool ours(const unsigned char *saved) { return saved[kKind] == 0; }
};

struct Hmac94 {
    using Context = velmoran_hmac94;
    static constexpr Kind kind = Kind::Hmac;
    static constexpr auto save = velmoran_hmac94_save;
    static constexpr auto restore = velmoran_hmac94_restore;
    static constexpr auto update = velmoran_hmac94_update;
    static constexpr auto final = velmoran_hmac94_final;
    static constexpr auto clear = velmoran_hmac94_clear;
    static bool ours(const unsigned char *) { return true; }
};

template <class T> struct Live {
    typename T::Context c{};
    Live() = default;
    Live(const Live &) = delete;
    Live &operator=(const Live &) = delete;
    ~Live() { T::clear(&c); }
};

// The context as a state string, the result.
template <class T>
APIRET context_state(const Live<T> &x, const kapril_host *host,
                     PRXSTRING result) {
    State st;
    st.kind = T::kind;
    st.value_len = 0;
    if (!ok(T::save, &x.c, static_cast<void *>(st.data),
            static_cast<size_t>(st.carried())))
        return kBadCall;
    return state_result(st, host, result);
}

// A state string of the kind back as a context.
template <class T> bool context_of(const RXSTRING &s, Live<T> &x) {
    State st;
    return read_mac_state(s, T::kind, st) && T::ours(st.data) &&
           ok(T::restore, &x.c, static_cast<const void *>(st.data),
              static_cast<size_t>(st.carried()));
}

// data, state: the state moved on over the data, which may be empty.
template <class T>
APIRET context_continue(const kapril_host *host, ULONG argc,
                        const RXSTRING *argv, PRXSTRING result) {
    Live<T> x;
    if (argc != 2 || argv[0].strptr == nullptr || !context_of(argv[1], x) ||
        !ok(T::update, &x.c, static_cast<const void *>(argv[0].strptr),
            static_cast<size_t>(argv[0].strlength)))
        return kBadCall;
    return context_state(x, host, result);
}

// state: the digest or MAC of everything it has taken.
template <class T>
APIRET context_final(const kapril_host *host, ULONG argc, const RXSTRING *argv,
                     PRXSTRING result) {
    Live<T> x;
    if (argc != 1 || !context_of(argv[0], x))
        return kBadCall;
    return digest_result(host, result, kDigest, [&](unsigned char *out) {
        return ok(T::final, &x.c, static_cast<void *>(out));
    });
}

// MGM: data, key, nonce, ad [, taglen]; encryption returns the ciphertext
// and the tag, decryption takes them and returns the plaintext.
APIRET mgm_call(bool decrypt, const kapril_host *host, ULONG argc,
                const RXSTRING *argv, PRXSTRING result) {
    uint8_t taglen = 0;
    if (!count_between(argc, argv, 4, 5) || argv[1].strlength != kKey ||
        argv[2].strptr == nullptr ||
        argv[2].strlength != VELMORAN_MGM_NONCE_BYTES ||
        !read_length(argc, argv, 4, VELMORAN_MGM_MAX_TAG_BYTES,
                     VELMORAN_MGM_MIN_TAG_BYTES, VELMORAN_MGM_MAX_TAG_BYTES,
                     &taglen))
        return kBadCall;
    const RXSTRING &data = argv[0], &ad = argv[3];
    if (decrypt && data.strlength < taglen)
        return kBadCall;
    const ULONG len = decrypt ? data.strlength - taglen : data.strlength;
    const ULONG size = decrypt ? len : len + taglen;
    const RXSTRING original = *result;
    unsigned char *out = result_storage(host, result, size);
    if (out == nullptr)
        return kBadCall;
    const bool done =
        decrypt
            ? ok(velmoran_magma_mgm_decrypt,
                 static_cast<const void *>(argv[1].strptr),
                 static_cast<const void *>(argv[2].strptr),
                 static_cast<const void *>(ad.strptr),
                 static_cast<size_t>(ad.strlength),
                 static_cast<const void *>(data.strptr),
                 static_cast<void *>(out), static_cast<size_t>(len),
                 static_cast<const void *>(data.strptr + len),
                 static_cast<size_t>(taglen))
            : ok(velmoran_magma_mgm_encrypt,
                 static_cast<const void *>(argv[1].strptr),
                 static_cast<const void *>(argv[2].strptr),
                 static_cast<const void *>(ad.strptr),
                 static_cast<size_t>(ad.strlength),
                 static_cast<const void *>(data.strptr),
                 static_cast<void *>(out), static_cast<size_t>(len),
                 static_cast<void *>(out + len), static_cast<size_t>(taglen));
    if (!done) {
        wipe(out, size);
        restore_result(host, result, original);
        return kBadCall;
    }
    result->strlength = size;
    return kOk;
}

} // namespace

extern "C" APIRET kapril_encrypt(const kapril_host *host, ULONG argc,
                                 const RXSTRING *argv, PRXSTRING result) {
    return crypt_call(Kind::Encrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_decrypt(const kapril_host *host, ULONG argc,
                                 const RXSTRING *argv, PRXSTRING result) {
    return crypt_call(Kind::Decrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_encryptstart(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    return start_call(Kind::Encrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_decryptstart(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    return start_call(Kind::Decrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_encryptnext(const kapril_host *host, ULONG argc,
                                     const RXSTRING *argv, PRXSTRING result) {
    return next_call(Kind::Encrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_decryptnext(const kapril_host *host, ULONG argc,
                                     const RXSTRING *argv, PRXSTRING result) {
    return next_call(Kind::Decrypt, host, argc, argv, result);
}

extern "C" APIRET kapril_imit(const kapril_host *host, ULONG argc,
                              const RXSTRING *argv, PRXSTRING result) {
    return mac_call(start_imit, 2, 5, host, argc, argv, result);
}

extern "C" APIRET kapril_imitstart(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    return mac_start_call(start_imit, 2, 5, host, argc, argv, result);
}

extern "C" APIRET kapril_imitcontinue(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    return mac_continue_call(Kind::Imit, host, argc, argv, result);
}

extern "C" APIRET kapril_imitfinal(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    return mac_final_call(Kind::Imit, host, argc, argv, result);
}

extern "C" APIRET kapril_cmac(const kapril_host *host, ULONG argc,
                              const RXSTRING *argv, PRXSTRING result) {
    return mac_call(start_cmac, 2, 3, host, argc, argv, result);
}

extern "C" APIRET kapril_cmacstart(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    return mac_start_call(start_cmac, 2, 3, host, argc, argv, result);
}

extern "C" APIRET kapril_cmaccontinue(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    return mac_continue_call(Kind::Cmac, host, argc, argv, result);
}

extern "C" APIRET kapril_cmacfinal(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    return mac_final_call(Kind::Cmac, host, argc, argv, result);
}

extern "C" APIRET kapril_mgmencrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return mgm_call(false, host, argc, argv, result);
}

extern "C" APIRET kapril_mgmdecrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return mgm_call(true, host, argc, argv, result);
}

extern "C" APIRET kapril_hash94(const kapril_host *host, ULONG argc,
                                const RXSTRING *argv, PRXSTRING result) {
    const velmoran_sbox *s = nullptr;
    if (argc != 2 || argv[0].strptr == nullptr || !read_set(argv[1], &s))
        return kBadCall;
    const RXSTRING &data = argv[0];
    return digest_result(host, result, kDigest, [&](unsigned char *out) {
        velmoran_hash94 h;
        const bool done =
            ok(velmoran_hash94_init, &h, s) &&
            ok(velmoran_hash94_update, &h,
               static_cast<const void *>(data.strptr),
               static_cast<size_t>(data.strlength)) &&
            ok(velmoran_hash94_final, &h, static_cast<void *>(out));
        velmoran_hash94_clear(&h);
        return done;
    });
}

extern "C" APIRET kapril_hmac94(const kapril_host *host, ULONG argc,
                                const RXSTRING *argv, PRXSTRING result) {
    const velmoran_sbox *s = nullptr;
    if (argc != 3 || argv[0].strptr == nullptr || argv[1].strptr == nullptr ||
        !read_set(argv[2], &s))
        return kBadCall;
    const RXSTRING &data = argv[0], &key = argv[1];
    return digest_result(host, result, kDigest, [&](unsigned char *out) {
        velmoran_hmac94 m;
        const bool done =
            ok(velmoran_hmac94_init, &m, s,
               static_cast<const void *>(key.strptr),
               static_cast<size_t>(key.strlength)) &&
            ok(velmoran_hmac94_update, &m,
               static_cast<const void *>(data.strptr),
               static_cast<size_t>(data.strlength)) &&
            ok(velmoran_hmac94_final, &m, static_cast<void *>(out));
        velmoran_hmac94_clear(&m);
        return done;
    });
}

extern "C" APIRET kapril_hash94start(const kapril_host *host, ULONG argc,
                                     const RXSTRING *argv, PRXSTRING result) {
    const velmoran_sbox *s = nullptr;
    Live<Hash94> x;
    if (argc != 1 || !read_set(argv[0], &s) ||
        !ok(velmoran_hash94_init, &x.c, s))
        return kBadCall;
    return context_state(x, host, result);
}

extern "C" APIRET kapril_hash94continue(const kapril_host *host, ULONG argc,
                                        const RXSTRING *argv,
                                        PRXSTRING result) {
    return context_continue<Hash94>(host, argc, argv, result);
}

extern "C" APIRET kapril_hash94final(const kapril_host *host, ULONG argc,
                                     const RXSTRING *argv, PRXSTRING result) {
    return context_final<Hash94>(host, argc, argv, result);
}

extern "C" APIRET kapril_hmac94start(const kapril_host *host, ULONG argc,
                                     const RXSTRING *argv, PRXSTRING result) {
    const velmoran_sbox *s = nullptr;
    Live<Hmac94> x;
    if (argc != 2 || argv[0].strptr == nullptr || !read_set(argv[1], &s) ||
        !ok(velmoran_hmac94_init, &x.c, s,
            static_cast<const void *>(argv[0].strptr),
            static_cast<size_t>(argv[0].strlength)))
        return kBadCall;
    return context_state(x, host, result);
}

extern "C" APIRET kapril_hmac94continue(const kapril_host *host, ULONG argc,
                                        const RXSTRING *argv,
                                        PRXSTRING result) {
    return context_continue<Hmac94>(host, argc, argv, result);
}

extern "C" APIRET kapril_hmac94final(const kapril_host *host, ULONG argc,
                                     const RXSTRING *argv, PRXSTRING result) {
    return context_final<Hmac94>(host, argc, argv, result);
}

extern "C" APIRET kapril_pbkdf2(const kapril_host *host, ULONG argc,
                                const RXSTRING *argv, PRXSTRING result) {
    const velmoran_sbox *s = nullptr;
    uint64_t iterations = 0, length = 0;
    if (argc != 5 || argv[0].strptr == nullptr || argv[1].strptr == nullptr ||
        !read_count(argv[2], 0xffffffffu, &iterations) ||
        !read_count(argv[3], kMaxDerived, &length) || !read_set(argv[4], &s))
        return kBadCall;
    const RXSTRING &password = argv[0], &salt = argv[1];
    return digest_result(
        host, result, static_cast<ULONG>(length), [&](unsigned char *out) {
            return ok(velmoran_pbkdf2_hmac94, s,
                      static_cast<const void *>(password.strptr),
                      static_cast<size_t>(password.strlength),
                      static_cast<const void *>(salt.strptr),
                      static_cast<size_t>(salt.strlength),
                      static_cast<uint32_t>(iterations),
                      static_cast<void *>(out), static_cast<size_t>(length));
        });
}
