/*
 * Preloaded under TEST to spoil one decryption: VELMORAN_FAULT="fn:call:i,j"
 * flips output bytes i, j, ... of the given call (counted from 0) of
 * GOST_<fn>, one of blockdecrypt, cbcdecrypt, cfbdecrypt, ofbdecrypt.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* Each wrapper first runs the real function, then passes its output here. The name picks a slot in
   calls, so it must be one of the four listed, as the search has no other end. */
static void spoil(const char *fn, void *out) {
    static int calls[4];
    static const char *names[4] = {"blockdecrypt", "cbcdecrypt", "cfbdecrypt",
                                   "ofbdecrypt"};
    const char *spec = getenv("VELMORAN_FAULT");
    int which = 0;
    while (strcmp(names[which], fn) != 0)
        ++which;
    /* Counted before the spec is read, so unspoiled calls move the count too: with
       "cbcdecrypt:5:17", calls 0 to 4 return untouched and the next has byte 17 flipped. */
    const int call = calls[which]++;
    size_t n = strlen(fn);
    if (spec == NULL || strncmp(spec, fn, n) != 0 || spec[n] != ':')
        return;
    char *rest;
    if (strtol(spec + n + 1, &rest, 10) != call || *rest != ':')
        return;
    do {
        /* rest stands on the ':' or ',' before a number and strtol moves it past the digits, so
           "30,17" flips 30, then 17. An index listed twice would flip back. */
        long at = strtol(rest + 1, &rest, 10);
        ((unsigned char *)out)[at] ^= 0xff;
    } while (*rest == ',');
}

/* RTLD_NEXT searches the libraries after this one; a plain lookup could find the wrapper itself
   and recurse. */
#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

void GOST_blockdecrypt(const void *in, void *out, const void *key) {
    REAL("GOST_blockdecrypt", void (*)(const void *, void *, const void *))
    (in, out, key);
    spoil("blockdecrypt", out);
}

void GOST_cbcdecrypt(const void *in, void *out, int32_t len, void *iv,
                     const void *key) {
    REAL("GOST_cbcdecrypt",
         void (*)(const void *, void *, int32_t, void *, const void *))
    (in, out, len, iv, key);
    spoil("cbcdecrypt", out);
}

typedef void (*stream_fn)(const void *, void *, uint32_t, void *, int32_t *,
                          const void *);

void GOST_cfbdecrypt(const void *in, void *out, uint32_t len, void *iv,
                     int32_t *offset, const void *key) {
    REAL("GOST_cfbdecrypt", stream_fn)(in, out, len, iv, offset, key);
    spoil("cfbdecrypt", out);
}

void GOST_ofbdecrypt(const void *in, void *out, uint32_t len, void *iv,
                     int32_t *offset, const void *key) {
    REAL("GOST_ofbdecrypt", stream_fn)(in, out, len, iv, offset, key);
    spoil("ofbdecrypt", out);
}
