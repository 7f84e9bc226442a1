// The exports that Regina calls by name, one for each function of
// KAPRIL_FUNCTIONS: each runs its function on Regina's own services. The
// function and queue names are not needed.
#include "kapril_internal.h"

#define KAPRIL_ENTRY(exported, function)                                       \
    extern "C" __attribute__((visibility("default"))) APIRET APIENTRY          \
    exported(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {       \
        return function(&kapril_regina_host, argc, argv, result);              \
    }

KAPRIL_FUNCTIONS(KAPRIL_ENTRY)
