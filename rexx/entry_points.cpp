// The thirteen exports that Regina calls by name: each runs its function on
// Regina's own services. The function and queue names are not needed.
#include "kapril_internal.h"

#define KAPRIL_ENTRY(exported, function)                                      \
    extern "C" __attribute__((visibility("default"))) APIRET APIENTRY         \
    exported(PCSZ, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {      \
        return function(&kapril_regina_host, argc, argv, result);            \
    }

KAPRIL_ENTRY(GOSTLoadFuncs, kapril_loadfuncs)
KAPRIL_ENTRY(GOSTDropFuncs, kapril_dropfuncs)
KAPRIL_ENTRY(KAPRIL_blockencrypt, kapril_blockencrypt)
KAPRIL_ENTRY(KAPRIL_blockdecrypt, kapril_blockdecrypt)
KAPRIL_ENTRY(KAPRIL_cbcencrypt, kapril_cbcencrypt)
KAPRIL_ENTRY(KAPRIL_cbcdecrypt, kapril_cbcdecrypt)
KAPRIL_ENTRY(KAPRIL_cfbencrypt, kapril_cfbencrypt)
KAPRIL_ENTRY(KAPRIL_cfbdecrypt, kapril_cfbdecrypt)
KAPRIL_ENTRY(KAPRIL_ofbencrypt, kapril_ofbencrypt)
KAPRIL_ENTRY(KAPRIL_ofbdecrypt, kapril_ofbdecrypt)
KAPRIL_ENTRY(KAPRIL_mac, kapril_mac)
KAPRIL_ENTRY(KAPRIL_hashupdate, kapril_hashupdate)
KAPRIL_ENTRY(KAPRIL_hashfinal, kapril_hashfinal)
