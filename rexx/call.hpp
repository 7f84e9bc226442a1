// What every cipher function of the package shares: the argument checks, the
// key block, the result storage and wiping secrets off the stack.
#pragma once

#include "kapril_internal.h"

#include <cstddef>
#include <cstdint>

namespace kapril {

constexpr APIRET kOk = 0;
constexpr APIRET kBadCall = KAPRIL_BAD_CALL;

// Exactly `expected` arguments, each with storage and at least one byte.
bool arguments_valid(ULONG argc, const RXSTRING *argv, ULONG expected);

// A length that the library's signed 32-bit counts can carry.
bool fits_int32(ULONG length);

// The 32-byte key the library takes: the first bytes of the key argument,
// zero bytes after them. Wipes itself when the call is over.
class KeyBlock {
  public:
    explicit KeyBlock(const RXSTRING &key);
    ~KeyBlock();
    KeyBlock(const KeyBlock &) = delete;
    KeyBlock &operator=(const KeyBlock &) = delete;
    const unsigned char *bytes() const { return bytes_; }

  private:
    unsigned char bytes_[32];
};

// Storage for a result of `size` bytes: the interpreter's return buffer when
// it is large enough, otherwise fresh storage from the host, which the
// interpreter takes over with the result. Returns nullptr, result unchanged,
// when no storage can be had.
unsigned char *result_storage(const kapril_host *host, PRXSTRING result,
                              ULONG size);

// Undoes result_storage for a call that fails after it: gives grown storage
// back and puts the interpreter's buffer back in place.
void restore_result(const kapril_host *host, PRXSTRING result,
                    const RXSTRING &original);

void wipe(void *p, std::size_t n);

// Whether a call of the library succeeded: every velmoran_ function
// returns 0, or -1 for an argument it refuses.
template <class F, class... A> bool ok(F *f, A... a) { return f(a...) == 0; }

// Argument i of a call with a variable count: absent when not passed,
// omitted or empty, which all mean "the default".
bool absent(ULONG argc, const RXSTRING *argv, ULONG i);

// Arguments first to argc-1: between min and max of them, the first min
// given (data arguments may be empty, but not omitted).
bool count_between(ULONG argc, const RXSTRING *argv, ULONG min, ULONG max);

// A whole number in decimal text, blanks around it allowed, from 1 to max.
bool read_count(const RXSTRING &text, uint64_t max, uint64_t *value);

} // namespace kapril
