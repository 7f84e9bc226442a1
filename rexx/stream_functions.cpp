// CFB and OFB byte streams whose state, the feedback register and the stream
// offset, lives in two variables of the calling procedure: each call fetches
// both, runs the library and writes both back.
#include "call.hpp"
#include "stream_offset.hpp"
#include "variables.hpp"
#include "velmoran.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kapril;

namespace {

constexpr ULONG kRegister = 8;

// The register and offset variables of one call.
using StreamVariables = Variables<2>;

// Whether two names are one variable as the interpreter resolves them:
// the name up to and including its first period (the whole of a simple
// name, the stem of a compound one) in upper case, the tail as given.
bool same_variable(const RXSTRING &a, const RXSTRING &b) {
    if (a.strlength != b.strlength)
        return false;
    const auto upper = [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    bool in_tail = false;
    for (ULONG i = 0; i < a.strlength; ++i) {
        const char x = in_tail ? a.strptr[i] : upper(a.strptr[i]);
        const char y = in_tail ? b.strptr[i] : upper(b.strptr[i]);
        if (x != y)
            return false;
        in_tail = in_tail || x == '.';
    }
    return true;
}

// The CFB encryption trace, asked for with KAPRIL_TRACE set to anything but
// "" or "0". The register is shown by its length only: it holds key stream.
bool trace_requested() {
    const char *value = std::getenv("KAPRIL_TRACE");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// Text up to its first zero byte or its end.
void put_text(const RXSTRING &s) {
    if (s.strptr == nullptr)
        return;
    const void *nul = std::memchr(s.strptr, 0, s.strlength);
    const std::size_t n = nul ? static_cast<std::size_t>(
                                    static_cast<const char *>(nul) - s.strptr)
                              : s.strlength;
    std::fwrite(s.strptr, 1, n, stdout);
}

void trace_fetch(const RXSTRING &register_name, const RXSTRING &offset_name,
                 const StreamVariables &vars) {
    put_text(register_name);
    std::printf(",<%lu bytes>,", vars.value(0).strlength);
    put_text(offset_name);
    std::fputc(',', stdout);
    put_text(vars.value(1));
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void trace_line(const char *line) {
    std::puts(line);
    std::fflush(stdout);
}

using StreamCipher = void(const void *, void *, uint32_t, void *, int32_t *,
                          const void *);

APIRET stream_call(StreamCipher *cipher, bool traced, const kapril_host *host,
                   ULONG argc, const RXSTRING *argv, PRXSTRING result) {
    // One variable cannot hold both the register and the offset: the
    // write-back of the offset would overwrite the register.
    if (!arguments_valid(argc, argv, 4) || same_variable(argv[2], argv[3]))
        return kBadCall;
    const RXSTRING &data = argv[0];
    if (data.strlength > 0xffffffffUL)
        return kBadCall;
    const bool trace = traced && trace_requested();

    const RXSTRING *const names[2] = {&argv[2], &argv[3]};
    StreamVariables vars(host, names);
    if (!vars.fetch())
        return kBadCall;
    if (trace)
        trace_fetch(argv[2], argv[3], vars);
    const RXSTRING &reg = vars.value(0);
    const RXSTRING &offset_text = vars.value(1);
    int32_t offset = 0;
    if (reg.strptr == nullptr || reg.strlength < kRegister ||
        !read_offset(offset_text.strptr, offset_text.strlength, &offset))
        return kBadCall;

    const RXSTRING original = *result;
    unsigned char *out = result_storage(host, result, data.strlength);
    if (out == nullptr)
        return kBadCall;
    const KeyBlock key(argv[1]);
    cipher(data.strptr, out, static_cast<uint32_t>(data.strlength), reg.strptr,
           &offset, key.bytes());

    if (trace)
        trace_line("---");
    // The register's own fetched storage, updated in place, and the
    // offset as a single decimal digit.
    char digit = static_cast<char>('0' + offset);
    RXSTRING values[2] = {reg, {1, &digit}};
    const bool stored = vars.store(values);
    if (trace)
        trace_line("+++");
    if (!stored) {
        restore_result(host, result, original);
        return kBadCall;
    }
    result->strlength = data.strlength;
    return kOk;
}

} // namespace

extern "C" APIRET kapril_cfbencrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return stream_call(GOST_cfbencrypt, true, host, argc, argv, result);
}

extern "C" APIRET kapril_cfbdecrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return stream_call(GOST_cfbdecrypt, false, host, argc, argv, result);
}

extern "C" APIRET kapril_ofbencrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return stream_call(GOST_ofbencrypt, false, host, argc, argv, result);
}

extern "C" APIRET kapril_ofbdecrypt(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    return stream_call(GOST_ofbdecrypt, false, host, argc, argv, result);
}
