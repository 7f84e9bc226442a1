/*
 * Checks arguments, finds room for results and clears key material for the package's functions.
 * The key copy reads its string unchecked, so the argument checks have to come first. Nothing is
 * kept between calls: a failed check shows only in the return value, and a result string changes
 * only when its storage is replaced or restored.
 */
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
    // A kept buffer leaves strlength at its capacity, so the caller must set the real length
    // afterwards.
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
    // An equal pointer means the interpreter's own buffer was used, which must not be released
    // here.
    if (result->strptr != original.strptr)
        host->release(result->strptr);
    *result = original;
}

// Unlike a plain memset, explicit_bzero is not optimised away when the memory is never read again.
void wipe(void *p, std::size_t n) { explicit_bzero(p, n); }

bool absent(ULONG argc, const RXSTRING *argv, ULONG i) {
    return i >= argc || argv[i].strptr == nullptr || argv[i].strlength == 0;
}

bool count_between(ULONG argc, const RXSTRING *argv, ULONG min, ULONG max) {
    if (argc < min || argc > max)
        return false;
    for (ULONG i = 0; i < min; ++i)
        if (argv[i].strptr == nullptr)
            return false;
    return true;
}

bool read_count(const RXSTRING &text, uint64_t max, uint64_t *value) {
    ULONG i = 0;
    const ULONG n = text.strlength;
    while (i < n && text.strptr[i] == ' ')
        ++i;
    uint64_t v = 0;
    const ULONG first = i;
    for (; i < n && text.strptr[i] >= '0' && text.strptr[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(text.strptr[i] - '0');
        // Tested at each digit, so long input stops early: with max 100, 1234 is refused at 123.
        if (v > max)
            return false;
    }
    const ULONG digits = i - first;
    while (i < n && text.strptr[i] == ' ')
        ++i;
    // Refuses blank text, zero and leftovers such as the 2 in "1 2"; the caller's value is then
    // unchanged.
    if (digits == 0 || i != n || v == 0)
        return false;
    *value = v;
    return true;
}

} // namespace kapril
