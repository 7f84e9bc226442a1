// The package's interpreter services on Regina: storage from
// RexxAllocateMemory, which Regina frees once it has taken over a result,
// and RexxFreeMemory for the value storage that a fetch supplies.
#include "kapril_internal.h"

namespace {

PVOID allocate(ULONG size) { return RexxAllocateMemory(size); }

APIRET release(PVOID storage) { return RexxFreeMemory(storage); }

APIRET variable_pool(PSHVBLOCK requests) { return RexxVariablePool(requests); }

APIRET register_function(PCSZ name, PCSZ module, PCSZ entry) {
    return RexxRegisterFunctionDll(name, module, entry);
}

APIRET deregister_function(PCSZ name) { return RexxDeregisterFunction(name); }

} // namespace

extern "C" const kapril_host kapril_regina_host = {
    allocate, release, variable_pool, register_function, deregister_function,
};
