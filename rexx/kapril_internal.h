/*
 * kapril_internal.h - the REXX function package KAPRIL seen from inside.
 *
 * Every function of the package is written against a kapril_host, the few
 * interpreter services it needs, so that it can be driven in-process (unit
 * tests, fuzzers) with services of the caller's own. The exported entry
 * points pass kapril_regina_host. Valid C and C++.
 */
#pragma once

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

/*
 * Every function of the package, each as X(exported name, function): the
 * one list that the declarations below, the registered names, the exported
 * entry points and the fuzz target are made from, and that the version
 * script is checked against. GOSTLoadFuncs registers them in this order.
 */
#define KAPRIL_FUNCTIONS(X)                                                    \
    X(GOSTLoadFuncs, kapril_loadfuncs)                                         \
    X(GOSTDropFuncs, kapril_dropfuncs)                                         \
    X(KAPRIL_blockencrypt, kapril_blockencrypt)                                \
    X(KAPRIL_blockdecrypt, kapril_blockdecrypt)                                \
    X(KAPRIL_cbcencrypt, kapril_cbcencrypt)                                    \
    X(KAPRIL_cbcdecrypt, kapril_cbcdecrypt)                                    \
    X(KAPRIL_cfbencrypt, kapril_cfbencrypt)                                    \
    X(KAPRIL_cfbdecrypt, kapril_cfbdecrypt)                                    \
    X(KAPRIL_ofbencrypt, kapril_ofbencrypt)                                    \
    X(KAPRIL_ofbdecrypt, kapril_ofbdecrypt)                                    \
    X(KAPRIL_mac, kapril_mac)                                                  \
    X(KAPRIL_hashupdate, kapril_hashupdate)                                    \
    X(KAPRIL_hashfinal, kapril_hashfinal)                                      \
    X(KAPRIL_hashcontinue, kapril_hashcontinue)                                \
    X(KAPRIL_encrypt, kapril_encrypt)                                          \
    X(KAPRIL_decrypt, kapril_decrypt)                                          \
    X(KAPRIL_encryptstart, kapril_encryptstart)                                \
    X(KAPRIL_decryptstart, kapril_decryptstart)                                \
    X(KAPRIL_encryptnext, kapril_encryptnext)                                  \
    X(KAPRIL_decryptnext, kapril_decryptnext)                                  \
    X(KAPRIL_imit, kapril_imit)                                                \
    X(KAPRIL_imitstart, kapril_imitstart)                                      \
    X(KAPRIL_imitcontinue, kapril_imitcontinue)                                \
    X(KAPRIL_imitfinal, kapril_imitfinal)                                      \
    X(KAPRIL_hash94, kapril_hash94)                                            \
    X(KAPRIL_hmac94, kapril_hmac94)                                            \
    X(KAPRIL_hash94start, kapril_hash94start)                                  \
    X(KAPRIL_hash94continue, kapril_hash94continue)                            \
    X(KAPRIL_hash94final, kapril_hash94final)                                  \
    X(KAPRIL_hmac94start, kapril_hmac94start)                                  \
    X(KAPRIL_hmac94continue, kapril_hmac94continue)                            \
    X(KAPRIL_hmac94final, kapril_hmac94final)                                  \
    X(KAPRIL_pbkdf2, kapril_pbkdf2)                                            \
    X(KAPRIL_cmac, kapril_cmac)                                                \
    X(KAPRIL_cmacstart, kapril_cmacstart)                                      \
    X(KAPRIL_cmaccontinue, kapril_cmaccontinue)                                \
    X(KAPRIL_cmacfinal, kapril_cmacfinal)                                      \
    X(KAPRIL_mgmencrypt, kapril_mgmencrypt)                                    \
    X(KAPRIL_mgmdecrypt, kapril_mgmdecrypt)

/* Each function's place in the list: kapril_id_GOSTLoadFuncs and so on. */
#define KAPRIL_ID(exported, function) kapril_id_##exported,
enum kapril_function_id { KAPRIL_FUNCTIONS(KAPRIL_ID) KAPRIL_FUNCTION_COUNT };
#undef KAPRIL_ID

/* The exported names, in the order of the list. */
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

#define KAPRIL_DECLARE(exported, function) kapril_function function;
KAPRIL_FUNCTIONS(KAPRIL_DECLARE)
#undef KAPRIL_DECLARE

#ifdef __cplusplus
}
#endif
