#include "call.hpp"

#include <cstring>
#include <string.h> // explicit_bzero

namespace kapril {

bool arguments_valid(ULONG argc, const RXSTRING *argv, ULONG expected) {
    if (argc != expected)
        return false;
    for (ULONG i = 0; i < argc; ++i)
        if (argv[i].strptr == nullptr || argv[i].strlength == 0)
            return false;
    return true;
}

bool fits_int32(ULONG length) { return length <= 0x7fffffffUL; }

KeyBlock::KeyBlock(const RXSTRING &key) {
    std::memset(bytes_, 0, sizeof bytes_);
    const ULONG n =
        key.strlength < sizeof bytes_ ? key.strlength : sizeof bytes_;
    std::memcpy(bytes_, key.strptr, n);
}

KeyBlock::~KeyBlock() { wipe(bytes_, sizeof bytes_); }

unsigned char *result_storage(const kapril_host *host, PRXSTRING result,
                              ULONG size) {
    if (result->strptr != nullptr && result->strlength >= size)
        return reinterpret_cast<unsigned char *>(result->strptr);
    void *grown = host->allocate(size);
    if (grown == nullptr)
        return nullptr;
    result->strptr = static_cast<char *>(grown);
    result->strlength = size;
    return static_cast<unsigned char *>(grown);
}

void restore_result(const kapril_host *host, PRXSTRING result,
                    const RXSTRING &original) {
    if (result->strptr != original.strptr)
        host->release(result->strptr);
    *result = original;
}

void wipe(void *p, std::size_t n) { explicit_bzero(p, n); }

} // namespace kapril
