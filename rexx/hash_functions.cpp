// The hash from REXX: one update from a fresh context, returned as the
// context's 132 raw bytes, and the digest of such a context.
#include "call.hpp"
#include "gost_core.hpp"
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
        velmoran::load32(reinterpret_cast<const unsigned char *>(context) +
                         offsetof(GOST_hashcontext, pendingcount)));
}

} // namespace

extern "C" APIRET kapril_hashupdate(const kapril_host *host, ULONG argc,
                                    const RXSTRING *argv, PRXSTRING result) {
    if (!arguments_valid(argc, argv, 1) || !fits_int32(argv[0].strlength))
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
    if (!arguments_valid(argc, argv, 1) || argv[0].strlength < kContext)
        return kBadCall;
    const int32_t pending = pending_count(argv[0].strptr);
    if (pending < 0 || pending > 32)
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
