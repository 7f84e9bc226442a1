// The standard interface from REXX: encryption and decryption under any
// standard S-box set in one call or in pieces, the IMIT likewise, the hash
// under a set, its HMAC and PBKDF2. A stream in pieces keeps its state in
// a variable of the caller named by an argument, as the CFB and OFB
// functions keep their register; a MAC in pieces passes its state from
// call to call as KAPRIL_hashcontinue passes a hash context.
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

// The options argument: none, or M (CryptoPro key meshing) where allowed.
bool read_options(ULONG argc, const RXSTRING *argv, ULONG i, bool meshable,
                  State &st) {
    if (absent(argc, argv, i))
        return true;
    if (!meshable || !word_is(argv[i], "M"))
        return false;
    st.options = kMeshing;
    return true;
}

// An optional 8-byte IV into st.value; required says whether it must be
// there or must not.
bool read_iv(ULONG argc, const RXSTRING *argv, ULONG i, bool allowed,
             bool required, State &st) {
    if (absent(argc, argv, i))
        return !required;
    if (!allowed || argv[i].strlength != kBlock)
        return false;
    std::memcpy(st.value, argv[i].strptr, kBlock);
    return true;
}

bool read_key(const RXSTRING &key, State &st) {
    if (key.strptr == nullptr || key.strlength != kKey)
        return false;
    std::memcpy(st.key, key.strptr, kKey);
    return true;
}

// key, cipher, mode [, iv [, options]] from argv[first].
bool start_cipher(State &st, Kind kind, ULONG argc, const RXSTRING *argv,
                  ULONG first) {
    st.kind = kind;
    if (!read_key(argv[first], st) || !find_set(argv[first + 1], &st.cipher) ||
        !find_mode(argv[first + 2], &st.mode))
        return false;
    const bool ecb = st.mode == Mode::Ecb;
    return read_iv(argc, argv, first + 3, !ecb, !ecb, st) &&
           read_options(argc, argv, first + 4,
                        st.mode == Mode::Cfb || st.mode == Mode::Cnt, st);
}

// key, set [, length [, iv [, options]]] from argv[first].
bool start_imit(State &st, ULONG argc, const RXSTRING *argv, ULONG first) {
    st.kind = Kind::Imit;
    st.maclen = 4;
    uint64_t length = 0;
    if (!read_key(argv[first], st) || !find_set(argv[first + 1], &st.cipher))
        return false;
    if (!absent(argc, argv, first + 2)) {
        if (!read_count(argv[first + 2], 8, &length))
            return false;
        st.maclen = static_cast<uint8_t>(length);
    }
    return read_iv(argc, argv, first + 3, true, false, st) &&
           read_options(argc, argv, first + 4, true, st);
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

// A MAC state argument back.
bool read_mac_state(const RXSTRING &s, State &st) {
    return read_state(s, &st) && st.kind == Kind::Imit;
}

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
    State st;
    if (!count_between(argc, argv, 3, 6) || !start_imit(st, argc, argv, 1) ||
        !absorb(st, argv[0]))
        return kBadCall;
    return mac_output(st, host, result);
}

extern "C" APIRET kapril_imitstart(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (!count_between(argc, argv, 2, 5) || !start_imit(st, argc, argv, 0))
        return kBadCall;
    return state_result(st, host, result);
}

extern "C" APIRET kapril_imitcontinue(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (argc != 2 || argv[0].strptr == nullptr ||
        !read_mac_state(argv[1], st) || !absorb(st, argv[0]))
        return kBadCall;
    return state_result(st, host, result);
}

extern "C" APIRET kapril_imitfinal(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    State st;
    if (argc != 1 || !read_mac_state(argv[0], st))
        return kBadCall;
    return mac_output(st, host, result);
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
