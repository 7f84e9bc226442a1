/*
 * kapril_internal.h - the REXX function package KAPRIL seen from inside.
 *
 * Every function of the package is written against a kapril_host, the few
 * interpreter services it needs, so that it can be driven in-process (unit
 * tests, fuzzers) with services of the caller's own. The exported entry
 * points pass kapril_regina_host. Valid C and C++.
 */
#ifndef KAPRIL_INTERNAL_H
#define KAPRIL_INTERNAL_H

#define INCL_RXSHV
#define INCL_RXFUNC
#include <rexxsaa.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interpreter services the package uses, one pointer each. */
typedef struct kapril_host {
    /* Storage that the interpreter takes over with a function result;
     * NULL when none can be had. */
    PVOID (*allocate)(ULONG size);
    /* Releases storage from allocate or supplied for a fetch. */
    APIRET (*release)(PVOID storage);
    /* Runs a chain of variable-pool requests on the caller's variables. */
    APIRET (*variable_pool)(PSHVBLOCK requests);
    APIRET (*register_function)(PCSZ name, PCSZ module, PCSZ entry);
    APIRET (*deregister_function)(PCSZ name);
} kapril_host;

/* Regina's own services. */
extern const kapril_host kapril_regina_host;

/* The REXX return code of an incorrect call to a routine. */
#define KAPRIL_BAD_CALL 40

/* The thirteen functions, in the order of the function-name table. */
#define KAPRIL_FUNCTION_COUNT 13
extern const char *const kapril_function_names[KAPRIL_FUNCTION_COUNT];
#define KAPRIL_MODULE_NAME "KAPRIL"

/*
 * Each function as the entry point runs it, with the host made explicit.
 * argv holds argc strings; result is the interpreter's return string (its
 * storage and size on entry). Returns 0 with the result set, or
 * KAPRIL_BAD_CALL with result and every variable left as they were.
 */
typedef APIRET kapril_function(const kapril_host *host, ULONG argc,
                               const RXSTRING *argv, PRXSTRING result);

kapril_function kapril_loadfuncs;
kapril_function kapril_dropfuncs;
kapril_function kapril_blockencrypt;
kapril_function kapril_blockdecrypt;
kapril_function kapril_cbcencrypt;
kapril_function kapril_cbcdecrypt;
kapril_function kapril_cfbencrypt;
kapril_function kapril_cfbdecrypt;
kapril_function kapril_ofbencrypt;
kapril_function kapril_ofbdecrypt;
kapril_function kapril_mac;
kapril_function kapril_hashupdate;
kapril_function kapril_hashfinal;

#ifdef __cplusplus
}
#endif

#endif /* KAPRIL_INTERNAL_H */
