// The REXX functions of KAPRIL with random argument vectors: 0 to
// 6 arguments, each omitted (null), empty, short or long, one of the words
// the functions take (sets, modes, options, counts), and a return buffer
// of the size an interpreter may give. The functions that work on the
// caller's variables run inside an embedded Regina (RexxStart), so that
// their variable fetches and write-backs go through its real variable pool,
// on register, offset and state variables of any value, or none; the
// others are called directly with an allocator of the target's own. State
// strings are made by the package, then at times damaged. Every string
// lives in a heap block of exactly its length, so AddressSanitizer sees
// any access outside it.
//
// Each call returns 0 with a result that fits its storage, or 40 with the
// return string untouched and, for the stream functions, the variables
// unchanged. Storage handed to the package is all released or handed back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "kapril_internal.h"
#include "state.hpp"
#include "velmoran.h"

namespace {

using Buf = std::vector<uint8_t>;
using velmoran_fuzz::FuzzInput;

#define FUNCTION(exported, function) function,
kapril_function *const functions[KAPRIL_FUNCTION_COUNT] = {
    KAPRIL_FUNCTIONS(FUNCTION)};
#undef FUNCTION

// The result length that a successful call may leave.
enum class Result {
    Empty,
    Block,    // 8 bytes
    Padded,   // the data rounded up to whole blocks
    LikeData, // as long as the data
    Context,  // a hash context
    Digest,   // 32 bytes
    State,    // a state string
    Mac,      // 1 to 8 bytes
    Any,      // any length
};

// What the target knows of each function: its argument count, whether it
// works on the caller's variables (a stream function), and its result.
struct Shape {
    unsigned argc;
    bool stream;
    Result result;
};

Shape shape_of(unsigned f) {
    switch (static_cast<kapril_function_id>(f)) {
    case kapril_id_GOSTLoadFuncs:
    case kapril_id_GOSTDropFuncs: return {0, false, Result::Empty};
    case kapril_id_KAPRIL_blockencrypt:
    case kapril_id_KAPRIL_blockdecrypt:
    case kapril_id_KAPRIL_mac: return {2, false, Result::Block};
    case kapril_id_KAPRIL_cbcencrypt:
    case kapril_id_KAPRIL_cbcdecrypt: return {3, false, Result::Padded};
    case kapril_id_KAPRIL_cfbencrypt:
    case kapril_id_KAPRIL_cfbdecrypt:
    case kapril_id_KAPRIL_ofbencrypt:
    case kapril_id_KAPRIL_ofbdecrypt: return {4, true, Result::LikeData};
    case kapril_id_KAPRIL_hashupdate: return {1, false, Result::Context};
    case kapril_id_KAPRIL_hashfinal: return {1, false, Result::Digest};
    case kapril_id_KAPRIL_hashcontinue: return {2, false, Result::Context};
    case kapril_id_KAPRIL_encrypt:
    case kapril_id_KAPRIL_decrypt: return {6, false, Result::LikeData};
    case kapril_id_KAPRIL_encryptstart:
    case kapril_id_KAPRIL_decryptstart:
    case kapril_id_KAPRIL_imitstart: return {5, false, Result::State};
    case kapril_id_KAPRIL_encryptnext:
    case kapril_id_KAPRIL_decryptnext: return {2, true, Result::LikeData};
    case kapril_id_KAPRIL_imit: return {6, false, Result::Mac};
    case kapril_id_KAPRIL_imitcontinue: return {2, false, Result::State};
    case kapril_id_KAPRIL_imitfinal: return {1, false, Result::Mac};
    case kapril_id_KAPRIL_hash94: return {2, false, Result::Digest};
    case kapril_id_KAPRIL_hmac94: return {3, false, Result::Digest};
    case kapril_id_KAPRIL_hash94start: return {1, false, Result::State};
    case kapril_id_KAPRIL_hmac94start:
    case kapril_id_KAPRIL_hash94continue:
    case kapril_id_KAPRIL_hmac94continue: return {2, false, Result::State};
    case kapril_id_KAPRIL_hash94final:
    case kapril_id_KAPRIL_hmac94final: return {1, false, Result::Digest};
    case kapril_id_KAPRIL_pbkdf2: return {5, false, Result::Any};
    case kapril_id_KAPRIL_cmac: return {4, false, Result::Mac};
    case kapril_id_KAPRIL_cmacstart: return {3, false, Result::State};
    case kapril_id_KAPRIL_cmaccontinue: return {2, false, Result::State};
    case kapril_id_KAPRIL_cmacfinal: return {1, false, Result::Mac};
    case kapril_id_KAPRIL_mgmencrypt:
    case kapril_id_KAPRIL_mgmdecrypt: return {5, false, Result::Any};
    case KAPRIL_FUNCTION_COUNT: break;
    }
    std::abort();
}

bool is_stream(unsigned f) { return shape_of(f).stream; }

// The hash context arguments of KAPRIL_hashfinal and KAPRIL_hashcontinue.
bool takes_context(unsigned f, std::size_t i) {
    return (f == kapril_id_KAPRIL_hashfinal && i == 0) ||
           (f == kapril_id_KAPRIL_hashcontinue && i == 1);
}

// The functions of the standard interface, which take words.
bool takes_words(unsigned f) { return f >= kapril_id_KAPRIL_encrypt; }

// What each argument of the standard interface's functions is, so that
// most calls get past the argument checks.
enum class Arg {
    Data,
    Key,
    Set,
    Mode,
    Iv,
    Options,
    Count,
    Name,
    ImitState,
    CmacState,
    HashState,
    HmacState,
    Nonce,
};

std::vector<Arg> arguments_of(unsigned f) {
    using enum Arg;
    switch (static_cast<kapril_function_id>(f)) {
    case kapril_id_KAPRIL_encrypt:
    case kapril_id_KAPRIL_decrypt: return {Data, Key, Set, Mode, Iv, Options};
    case kapril_id_KAPRIL_encryptstart:
    case kapril_id_KAPRIL_decryptstart: return {Key, Set, Mode, Iv, Options};
    case kapril_id_KAPRIL_encryptnext:
    case kapril_id_KAPRIL_decryptnext: return {Data, Name};
    case kapril_id_KAPRIL_imit: return {Data, Key, Set, Count, Iv, Options};
    case kapril_id_KAPRIL_imitstart: return {Key, Set, Count, Iv, Options};
    case kapril_id_KAPRIL_imitcontinue: return {Data, ImitState};
    case kapril_id_KAPRIL_imitfinal: return {ImitState};
    case kapril_id_KAPRIL_cmac: return {Data, Key, Set, Count};
    case kapril_id_KAPRIL_cmacstart: return {Key, Set, Count};
    case kapril_id_KAPRIL_cmaccontinue: return {Data, CmacState};
    case kapril_id_KAPRIL_cmacfinal: return {CmacState};
    case kapril_id_KAPRIL_mgmencrypt:
    case kapril_id_KAPRIL_mgmdecrypt: return {Data, Key, Nonce, Data, Count};
    case kapril_id_KAPRIL_hash94: return {Data, Set};
    case kapril_id_KAPRIL_hmac94: return {Data, Data, Set};
    case kapril_id_KAPRIL_hash94start: return {Set};
    case kapril_id_KAPRIL_hash94continue: return {Data, HashState};
    case kapril_id_KAPRIL_hash94final: return {HashState};
    case kapril_id_KAPRIL_hmac94start: return {Data, Set};
    case kapril_id_KAPRIL_hmac94continue: return {Data, HmacState};
    case kapril_id_KAPRIL_hmac94final: return {HmacState};
    case kapril_id_KAPRIL_pbkdf2: return {Data, Data, Count, Count, Set};
    default: return {};
    }
}

// Words of each kind the functions take, and some near them.
const std::vector<const char *> &words_of(Arg kind) {
    static const std::vector<const char *> sets = {
        "1.2.643.2.2.30.0",
        "1.2.643.2.2.30.1",
        "1.2.643.2.2.31.1",
        "1.2.643.7.1.2.5.1.1",
        "id-Gost28147-89-CryptoPro-B-ParamSet",
        "1.2.643.2.2.31.9",
        "Magma"};
    static const std::vector<const char *> modes = {"ECB", "cbc", "CFB",
                                                    "CNT", "OFB", "CTR"};
    static const std::vector<const char *> options = {"", "M", "m", "A", "MM"};
    static const std::vector<const char *> counts = {
        "1", "4", "8", "9", "0", "2", " 3 ", "1.5", "33", "x"};
    static const std::vector<const char *> names = {"ST", "st", "NOVALUE",
                                                    "REG", "A B"};
    switch (kind) {
    case Arg::Set: return sets;
    case Arg::Mode: return modes;
    case Arg::Options: return options;
    case Arg::Count: return counts;
    default: return names;
    }
}

// A string in heap storage of exactly its length; null stands for an
// omitted argument.
struct HeapString {
    char *ptr = nullptr;
    ULONG length = 0;

    static HeapString copy_of(const Buf &bytes) {
        HeapString s;
        s.ptr = static_cast<char *>(std::malloc(bytes.size()));
        FUZZ_CHECK(s.ptr != nullptr || bytes.empty());
        if (!bytes.empty())
            std::memcpy(s.ptr, bytes.data(), bytes.size());
        s.length = bytes.size();
        return s;
    }
    RXSTRING rx() const {
        RXSTRING r;
        r.strptr = ptr;
        r.strlength = length;
        return r;
    }
};

// Variable names for the stream functions: the two that the procedure
// sets, a compound one, and names that are unset, not in upper case (the
// direct interface takes names as they are), or not symbols at all.
const char *const variable_names[] = {"REG",  "OFS", "STEM.1", "NOVALUE", "reg",
                                      "1REG", "A B", "REG.",   "OFS OFS", "ST"};

// One decoded call.
struct Call {
    unsigned function = 0;
    std::vector<HeapString> args;
    ULONG result_size = 256;
    bool allocation_fails = false;
    // Stream functions: the variables' values, absent when unset.
    bool register_set = false, offset_set = false;
    Buf register_value, offset_value, state_value;

    ~Call() {
        for (HeapString &s : args)
            std::free(s.ptr);
    }

    // The arguments as the interpreter hands them to a function.
    std::vector<RXSTRING> argv() const {
        std::vector<RXSTRING> v;
        for (const HeapString &s : args)
            v.push_back(s.rx());
        return v;
    }

    // A return buffer of exactly result_size bytes, in a heap block of its
    // own (so a write past it is caught); the caller frees it.
    RXSTRING fresh_result() const {
        RXSTRING r;
        r.strptr = static_cast<char *>(std::malloc(result_size));
        r.strlength = result_size;
        return r;
    }
};

// The state strings the functions take.
enum class StateKind { Stream, Imit, Cmac, Hash, Hmac };
Buf make_state(FuzzInput &input, StateKind kind);

// A state argument: mostly of the kind the function takes, at times of
// another.
HeapString state_argument(FuzzInput &input, StateKind kind) {
    if (input.byte() % 8 == 0)
        kind = static_cast<StateKind>(input.byte() % 5);
    return HeapString::copy_of(make_state(input, kind));
}

HeapString decode_argument(FuzzInput &input, const Call &call, std::size_t i) {
    // PBKDF2's counts from the word list alone, so that no call runs for
    // long: the package takes any count the library does.
    const bool pbkdf2_count =
        call.function == kapril_id_KAPRIL_pbkdf2 && (i == 2 || i == 3);
    if (takes_words(call.function) && (pbkdf2_count || input.byte() % 4 != 0)) {
        const std::vector<Arg> kinds = arguments_of(call.function);
        const Arg kind = i < kinds.size() ? kinds[i] : Arg::Data;
        switch (kind) {
        case Arg::Data:
            return HeapString::copy_of(input.bytes(input.below(2100)));
        case Arg::Key: return HeapString::copy_of(input.bytes(32));
        case Arg::Iv:
            return HeapString::copy_of(
                input.bytes(input.byte() % 2 ? 8 : input.byte() % 4 * 4));
        case Arg::ImitState: return state_argument(input, StateKind::Imit);
        case Arg::CmacState: return state_argument(input, StateKind::Cmac);
        case Arg::HashState: return state_argument(input, StateKind::Hash);
        case Arg::HmacState: return state_argument(input, StateKind::Hmac);
        case Arg::Nonce: {
            // Good nonces, short ones, and ones with the top bit set.
            Buf nonce = input.bytes(input.byte() % 4 == 0 ? 7 : 8);
            if (!nonce.empty())
                nonce[0] = static_cast<uint8_t>(
                    nonce[0] & (input.byte() % 4 == 0 ? 0xff : 0x7f));
            return HeapString::copy_of(nonce);
        }
        default: {
            const auto &list = words_of(kind);
            const char *word = list[input.byte() % list.size()];
            return HeapString::copy_of(Buf(word, word + std::strlen(word)));
        }
        }
    }
    switch (input.byte() % 5) {
    case 0: return HeapString{}; // omitted
    case 1: return HeapString::copy_of({});
    case 2: return HeapString::copy_of(input.bytes(1 + input.byte() % 12));
    case 3:
        // Past Regina's 256-byte buffer, so results must be grown.
        return HeapString::copy_of(input.bytes(input.below(700)));
    default:
        if (takes_context(call.function, i)) {
            // A context that the library made, so that calls get past the
            // context check, with a few bytes after it at times.
            GOST_hashcontext context;
            std::memset(&context, 0, sizeof context);
            const Buf data = input.bytes(input.byte());
            GOST_hashupdate(data.data(), static_cast<int32_t>(data.size()),
                            &context);
            const auto *raw = reinterpret_cast<const uint8_t *>(&context);
            Buf bytes(raw, raw + sizeof context);
            const Buf tail = input.bytes(input.byte() % 8);
            bytes.insert(bytes.end(), tail.begin(), tail.end());
            return HeapString::copy_of(bytes);
        }
        if (is_stream(call.function) && i >= 2) {
            const char *name =
                variable_names[input.byte() % std::size(variable_names)];
            return HeapString::copy_of(Buf(name, name + std::strlen(name)));
        }
        return HeapString::copy_of(input.bytes(32 + input.byte() % 140));
    }
}

void decode(FuzzInput &input, Call &call) {
    call.function = input.byte() % KAPRIL_FUNCTION_COUNT;
    // Mostly the right count for the function, so that calls get past the
    // count check; any count from 0 to 6 otherwise.
    const uint8_t count_choice = input.byte();
    const unsigned argc =
        count_choice < 160 ? shape_of(call.function).argc : count_choice % 7;
    for (unsigned i = 0; i < argc; ++i)
        call.args.push_back(decode_argument(input, call, i));
    // An interpreter's buffer holds at least 132 bytes; Regina's has 256.
    const uint8_t size_choice = input.byte();
    call.result_size = size_choice < 128 ? 256 : 132 + size_choice % 128;
    call.allocation_fails = input.byte() % 8 == 0;
    if (is_stream(call.function)) {
        call.state_value = make_state(input, StateKind::Stream);
        const uint8_t set = input.byte();
        call.register_set = set % 8 != 0;
        call.offset_set = set / 8 % 8 != 0;
        call.register_value = input.bytes(input.byte() % 20);
        // Offsets as digits mostly, any text otherwise.
        const uint8_t kind = input.byte();
        if (kind < 200) {
            const std::string text = kind < 100
                                         ? std::to_string(kind % 8)
                                         : std::to_string(int(kind) - 150);
            call.offset_value.assign(text.begin(), text.end());
        } else {
            call.offset_value = input.bytes(input.byte() % 12);
        }
    }
}

// What a successful call may leave as its result length.
void check_result_length(const Call &call, ULONG length) {
    const ULONG data = call.args.empty() ? 0 : call.args[0].length;
    switch (shape_of(call.function).result) {
    case Result::Empty: FUZZ_CHECK(length == 0); break;
    case Result::Block: FUZZ_CHECK(length == 8); break;
    case Result::Padded:
        // The data rounded up to whole blocks, or "2" without storage.
        FUZZ_CHECK((length >= data && length <= data + 7) || length == 1);
        break;
    case Result::Context: FUZZ_CHECK(length == sizeof(GOST_hashcontext)); break;
    case Result::Digest: FUZZ_CHECK(length == 32); break;
    case Result::LikeData: FUZZ_CHECK(length == data || length == 1); break;
    case Result::State: FUZZ_CHECK(length <= kapril::kMaxStateBytes); break;
    case Result::Mac: FUZZ_CHECK(length >= 1 && length <= 8); break;
    case Result::Any: break;
    }
}

// ---- the directly called functions: an allocator of the target's own

struct DirectHost {
    bool allocation_fails = false;
    std::map<void *, ULONG> live; // storage handed out, not yet released
};
DirectHost direct;

PVOID direct_allocate(ULONG size) {
    if (direct.allocation_fails)
        return nullptr;
    void *p = std::malloc(size == 0 ? 1 : size);
    FUZZ_CHECK(p != nullptr);
    direct.live[p] = size;
    return p;
}

APIRET direct_release(PVOID p) {
    FUZZ_CHECK(direct.live.erase(p) == 1);
    std::free(p);
    return 0;
}

APIRET no_variable_pool(PSHVBLOCK) {
    std::fprintf(stderr, "variable pool used outside the stream functions\n");
    std::abort();
}

APIRET direct_register(PCSZ name, PCSZ module, PCSZ entry) {
    FUZZ_CHECK(name != nullptr && entry != nullptr &&
               std::strcmp(name, entry) == 0);
    FUZZ_CHECK(module != nullptr && std::strcmp(module, "KAPRIL") == 0);
    return 0;
}

APIRET direct_deregister(PCSZ name) {
    FUZZ_CHECK(name != nullptr);
    return 0;
}

const kapril_host direct_host = {direct_allocate, direct_release,
                                 no_variable_pool, direct_register,
                                 direct_deregister};

// A state string that the package made: a stream's, a MAC's, the hash's
// or its HMAC's start from chosen words, moved on over some data, and then at
// times with one byte changed.
Buf make_state(FuzzInput &input, StateKind kind) {
    direct.allocation_fails = false;
    struct Start {
        const char *cipher, *mode, *options;
        std::size_t ivlen;
    };
    static const Start streams[] = {{"1.2.643.2.2.31.1", "ECB", "", 0},
                                    {"1.2.643.2.2.30.0", "CBC", "", 8},
                                    {"1.2.643.2.2.31.1", "CFB", "M", 8},
                                    {"1.2.643.2.2.31.2", "CNT", "M", 8},
                                    {"1.2.643.2.2.30.0", "CNT", "", 8},
                                    {"Magma", "ECB", "", 0},
                                    {"Magma", "CBC", "", 24},
                                    {"Magma", "CFB", "", 16},
                                    {"Magma", "OFB", "", 8},
                                    {"Magma", "CTR", "A", 4},
                                    {"Magma", "CTR", "", 4}};
    const Start &pick = streams[input.byte() % std::size(streams)];
    const Buf key = input.bytes(32), iv = input.bytes(pick.ivlen),
              mac_iv = input.bytes(8);
    const char *set =
        input.byte() % 2 ? "1.2.643.2.2.31.1" : "1.2.643.2.2.30.0";
    const auto text = [](const char *t) {
        RXSTRING r;
        r.strptr = const_cast<char *>(t);
        r.strlength = std::strlen(t);
        return r;
    };
    static char nothing[1];
    const auto bytes = [](const Buf &b) {
        RXSTRING r;
        r.strptr =
            b.empty()
                ? nothing
                : reinterpret_cast<char *>(const_cast<uint8_t *>(b.data()));
        r.strlength = b.size();
        return r;
    };
    const bool decrypt = input.byte() % 2;
    RXSTRING argv[5];
    ULONG argc = 5;
    kapril_function *start =
        decrypt ? kapril_decryptstart : kapril_encryptstart;
    kapril_function *more = nullptr;
    Buf hmac_key;
    switch (kind) {
    case StateKind::Stream:
        argv[0] = bytes(key);
        argv[1] = text(pick.cipher);
        argv[2] = text(pick.mode);
        argv[3] = bytes(iv);
        argv[4] = text(pick.options);
        break;
    case StateKind::Imit:
        argv[0] = bytes(key);
        argv[1] = text(set);
        argv[2] = text("8");
        argv[3] = bytes(mac_iv);
        argv[4] = text(input.byte() % 2 ? "M" : "");
        start = kapril_imitstart;
        more = kapril_imitcontinue;
        break;
    case StateKind::Cmac:
        argv[0] = bytes(key);
        argv[1] = text(input.byte() % 2 ? "Magma" : set);
        argv[2] = text("5");
        argc = 3;
        start = kapril_cmacstart;
        more = kapril_cmaccontinue;
        break;
    case StateKind::Hash:
        argv[0] = text(set);
        argc = 1;
        start = kapril_hash94start;
        more = kapril_hash94continue;
        break;
    case StateKind::Hmac:
        // Keys of any length, none included.
        hmac_key = input.bytes(input.byte() % 40);
        argv[0] = bytes(hmac_key);
        argv[1] = text(set);
        argc = 2;
        start = kapril_hmac94start;
        more = kapril_hmac94continue;
        break;
    }
    char buffer[256];
    RXSTRING result;
    result.strptr = buffer;
    result.strlength = sizeof buffer;
    FUZZ_CHECK(start(&direct_host, argc, argv, &result) == 0);
    Buf state(result.strptr, result.strptr + result.strlength);
    if (result.strptr != buffer)
        direct_release(result.strptr);
    if (more != nullptr) {
        // More of the message, past a section at times.
        const Buf data = input.bytes(input.below(2100));
        RXSTRING next[2] = {bytes(data), bytes(state)};
        result.strptr = buffer;
        result.strlength = sizeof buffer;
        FUZZ_CHECK(more(&direct_host, 2, next, &result) == 0);
        state.assign(result.strptr, result.strptr + result.strlength);
        if (result.strptr != buffer)
            direct_release(result.strptr);
    }
    if (input.byte() % 4 == 0 && !state.empty())
        state[input.below(static_cast<uint32_t>(state.size()))] ^=
            static_cast<uint8_t>(1 + input.byte() % 255);
    return state;
}

// Runs the call with a return buffer of exactly its size; returns with
// every piece of storage given back.
void run_direct(const Call &call) {
    const kapril_host *host = &direct_host;
    std::vector<RXSTRING> argv = call.argv();
    const RXSTRING before = call.fresh_result();
    RXSTRING result = before;

    const APIRET rc = functions[call.function](
        host, static_cast<ULONG>(argv.size()), argv.data(), &result);
    FUZZ_CHECK(rc == 0 || rc == KAPRIL_BAD_CALL);
    if (rc == KAPRIL_BAD_CALL) {
        FUZZ_CHECK(result.strptr == before.strptr &&
                   result.strlength == before.strlength);
    } else {
        check_result_length(call, result.strlength);
        if (result.strptr == before.strptr) {
            FUZZ_CHECK(result.strlength <= before.strlength);
        } else {
            // Grown storage: the result fits what was asked for.
            const auto grown = direct.live.find(result.strptr);
            FUZZ_CHECK(grown != direct.live.end() &&
                       result.strlength <= grown->second);
            direct_release(result.strptr);
        }
    }
    std::free(before.strptr);
}

// ---- the stream functions inside Regina

// The procedure sets the variables that the call asks for and calls
// KFUZZ, which runs the call from inside the procedure.
const char procedure[] =
    "if arg(1, 'E') then do; REG = arg(1); STEM.1 = arg(1); end\n"
    "if arg(2, 'E') then OFS = arg(2)\n"
    "ST = arg(3)\n"
    "call KFUZZ\n"
    "return ''\n";

const Call *current = nullptr;

struct Variable {
    bool set;
    std::string value;
    bool operator==(const Variable &) const = default;
};

Variable fetch(const char *name) {
    SHVBLOCK request;
    std::memset(&request, 0, sizeof request);
    request.shvcode = RXSHV_FETCH;
    request.shvname.strptr = const_cast<char *>(name);
    request.shvname.strlength = std::strlen(name);
    request.shvnamelen = request.shvname.strlength;
    RexxVariablePool(&request);
    Variable v{request.shvret == RXSHV_OK, {}};
    if (request.shvvalue.strptr != nullptr) {
        if (v.set)
            v.value.assign(request.shvvalue.strptr, request.shvvalue.strlength);
        RexxFreeMemory(request.shvvalue.strptr);
    }
    return v;
}

// The call's register and offset variables, when they are the ones the
// procedure set.
bool names_are_reg_and_ofs(const Call &call) {
    const auto is = [&call](std::size_t i, const char *name) {
        return call.args.size() > i && call.args[i].ptr != nullptr &&
               call.args[i].length == std::strlen(name) &&
               std::memcmp(call.args[i].ptr, name, call.args[i].length) == 0;
    };
    return is(2, "REG") && is(3, "OFS");
}

APIRET APIENTRY kfuzz(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
    const Call &call = *current;
    const Variable reg = fetch("REG"), ofs = fetch("OFS"),
                   stem = fetch("STEM.1"), st = fetch("ST");

    std::vector<RXSTRING> argv = call.argv();
    const RXSTRING before = call.fresh_result();
    RXSTRING out = before;
    const APIRET rc = functions[call.function](&kapril_regina_host,
                                               static_cast<ULONG>(argv.size()),
                                               argv.data(), &out);
    FUZZ_CHECK(rc == 0 || rc == KAPRIL_BAD_CALL);

    const Variable reg_after = fetch("REG"), ofs_after = fetch("OFS");
    if (rc == KAPRIL_BAD_CALL) {
        FUZZ_CHECK(out.strptr == before.strptr &&
                   out.strlength == before.strlength);
        FUZZ_CHECK(reg_after == reg && ofs_after == ofs &&
                   fetch("STEM.1") == stem && fetch("ST") == st);
    } else {
        check_result_length(call, out.strlength);
        if (out.strptr == before.strptr)
            FUZZ_CHECK(out.strlength <= before.strlength);
        else if (out.strptr != nullptr)
            RexxFreeMemory(out.strptr);
        if (takes_words(call.function)) {
            // The state variable, whichever it was, holds a good state.
            const Variable after = fetch(
                std::string(call.args[1].ptr, call.args[1].length).c_str());
            RXSTRING text;
            text.strptr = const_cast<char *>(after.value.data());
            text.strlength = after.value.size();
            kapril::State parsed;
            FUZZ_CHECK(after.set && kapril::read_state(text, &parsed));
        } else if (names_are_reg_and_ofs(call) &&
                   out.strlength == call.args[0].length) {
            // The register keeps its length and its bytes past the 8th;
            // the offset is a position inside a block.
            FUZZ_CHECK(reg_after.set &&
                       reg_after.value.size() == reg.value.size());
            if (reg.value.size() > 8)
                FUZZ_CHECK(reg_after.value.compare(8, std::string::npos,
                                                   reg.value, 8) == 0);
            FUZZ_CHECK(ofs_after.value.size() == 1 &&
                       ofs_after.value[0] >= '0' && ofs_after.value[0] <= '7');
        }
    }
    std::free(before.strptr);
    result->strlength = 0;
    return 0;
}

void run_in_regina(const Call &call) {
    HeapString reg, ofs;
    if (call.register_set)
        reg = HeapString::copy_of(call.register_value);
    if (call.offset_set)
        ofs = HeapString::copy_of(call.offset_value);
    HeapString state = HeapString::copy_of(call.state_value);
    RXSTRING args[3] = {reg.rx(), ofs.rx(), state.rx()};
    RXSTRING instore[2];
    instore[0].strptr = const_cast<char *>(procedure);
    instore[0].strlength = sizeof procedure - 1;
    instore[1].strptr = nullptr;
    instore[1].strlength = 0;
    short return_code = 0;
    RXSTRING returned;
    returned.strptr = nullptr;
    returned.strlength = 0;

    current = &call;
    const APIRET rc = RexxStart(3, args, "kapril_fuzz", instore, "SYSTEM",
                                RXSUBROUTINE, nullptr, &return_code, &returned);
    current = nullptr;
    FUZZ_CHECK(rc == 0);
    if (returned.strptr != nullptr)
        RexxFreeMemory(returned.strptr);
    if (instore[1].strptr != nullptr)
        RexxFreeMemory(instore[1].strptr);
    std::free(reg.ptr);
    std::free(ofs.ptr);
    std::free(state.ptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The CFB trace runs too; what it writes is not wanted here.
    setenv("KAPRIL_TRACE", "1", 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    FUZZ_CHECK(RexxRegisterFunctionExe("KFUZZ", kfuzz) == RXFUNC_OK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    Call call;
    decode(input, call);
    if (is_stream(call.function)) {
        run_in_regina(call);
    } else {
        direct.allocation_fails = call.allocation_fails;
        run_direct(call);
        FUZZ_CHECK(direct.live.empty());
    }
    return 0;
}
