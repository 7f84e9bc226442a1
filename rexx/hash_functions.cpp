// The hash from REXX: one update from a fresh context, returned as the
// context's 132 raw bytes, further data absorbed into a copy of such a
// context, and the digest of such a context.
#include "bytes.hpp"
#include "call.hpp"
#include "velmoran.h"

#include <cstddef>
#include <cstring>

using namespace kapril;

namespace {

constexpr ULONG kContext = sizeof(GOST_hashcontext);
constexpr ULONG kDigest = 32;

// pendingcount as the library reads it from the context's bytes.
int32_t pending_count(const char *context) {
    return static_cast<int32_t>(
        load32(reinterpret_cast<const unsigned char *>(context) +
               offsetof(GOST_hashcontext, pendingcount)));
}

// A context that the library can take: 132 bytes at least (the rest is
// ignored), with a byte count the library can have left in it.
bool context_valid(const RXSTRING &context) {
    if (context.strptr == nullptr || context.strlength < kContext)
        return false;
    const int32_t pending = pending_count(context.strptr);
    return pending >= 0 && pending <= 32;
}

} // namespace

// The data may be empty (an empty file): only an omitted argument is bad.
extern "C" APIRET kapril_hashupdate(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    if (argc != 1 || argv[0].strptr == nullptr ||
        !fits_int32(argv[0].strlength))
        return kBadCall;
    unsigned char *out = result_storage(host, result, kContext);
    if (out == nullptr)
        return kBadCall;
    // The library hashes from a zero-filled context; the return storage
    // holds whatever the interpreter left in it.
    std::memset(out, 0, kContext);
    GOST_hashupdate(argv[0].strptr, static_cast<int32_t>(argv[0].strlength),
                    reinterpret_cast<GOST_hashcontext *>(out));
    result->strlength = kContext;
    return kOk;
}

// The argument belongs to the interpreter, and finalising changes a context:
// the library works on a copy.
extern "C" APIRET kapril_hashfinal(const kapril_host *host, ULONG argc,
                                   const RXSTRING *argv, PRXSTRING result) {
    if (!arguments_valid(argc, argv, 1) || !context_valid(argv[0]))
        return kBadCall;
    unsigned char *out = result_storage(host, result, kDigest);
    if (out == nullptr)
        return kBadCall;
    GOST_hashcontext context;
    std::memcpy(&context, argv[0].strptr, kContext);
    GOST_hashfinal(out, &context);
    wipe(&context, sizeof context);
    result->strlength = kDigest;
    return kOk;
}

// Data of any length, none included, absorbed into a copy of the context
// argument: the copy, in the return storage, is the result.
extern "C" APIRET kapril_hashcontinue(const kapril_host *host, ULONG argc,
                                      const RXSTRING *argv, PRXSTRING result) {
    if (argc != 2 || argv[0].strptr == nullptr ||
        !fits_int32(argv[0].strlength) || !context_valid(argv[1]))
        return kBadCall;
    unsigned char *out = result_storage(host, result, kContext);
    if (out == nullptr)
        return kBadCall;
    std::memcpy(out, argv[1].strptr, kContext);
    GOST_hashupdate(argv[0].strptr, static_cast<int32_t>(argv[0].strlength),
                    reinterpret_cast<GOST_hashcontext *>(out));
    result->strlength = kContext;
    return kOk;
}
