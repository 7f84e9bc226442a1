/*
 * Preloaded into Regina for alloc_failure.rexx: RexxAllocateMemory refuses
 * every request larger than Regina's own 256-byte return buffer, which is
 * what KAPRIL asks for when a result does not fit that buffer. Smaller
 * requests, such as the value storage of a variable fetch, go through.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

typedef void *allocate_fn(unsigned long size);

void *RexxAllocateMemory(unsigned long size) {
    if (size > 256)
        return NULL;
    void *symbol = dlsym(RTLD_NEXT, "RexxAllocateMemory");
    allocate_fn *real;
    if (symbol == NULL)
        return NULL;
    /* ISO C has no cast from object to function pointer; POSIX makes the
     * bytes of dlsym's result the function's address. */
    memcpy(&real, &symbol, sizeof real);
    return real(size);
}
