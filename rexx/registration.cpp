// GOSTLoadFuncs and GOSTDropFuncs: every function of the package, the two
// control functions included, is registered under the module KAPRIL with the
// entry point of the same name.
#include "call.hpp"

#define KAPRIL_NAME(exported, function) #exported,
extern "C" const char *const kapril_function_names[KAPRIL_FUNCTION_COUNT] = {
    KAPRIL_FUNCTIONS(KAPRIL_NAME)};
#undef KAPRIL_NAME

using namespace kapril;

// Registration results are not examined: a name that is already registered
// stays callable, which is all a second GOSTLoadFuncs needs.
extern "C" APIRET kapril_loadfuncs(const kapril_host *host, ULONG argc,
                                   const RXSTRING *, PRXSTRING result) {
    if (argc != 0)
        return kBadCall;
    for (const char *name : kapril_function_names)
        host->register_function(name, KAPRIL_MODULE_NAME, name);
    result->strlength = 0;
    return kOk;
}

extern "C" APIRET kapril_dropfuncs(const kapril_host *host, ULONG argc,
                                   const RXSTRING *, PRXSTRING result) {
    if (argc != 0)
        return kBadCall;
    for (const char *name : kapril_function_names)
        host->deregister_function(name);
    result->strlength = 0;
    return kOk;
}
