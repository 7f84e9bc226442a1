// Comparison of MACs in constant time: every byte is read, and the result
// comes from the OR of the differences without a branch on the data.
#include <cstddef>
#include <cstdint>

#include "velmoran.h"

extern "C" int velmoran_verify(const void *a, const void *b, size_t n) {
    if (n > 0 && (a == nullptr || b == nullptr))
        return -1;
    const auto *x = static_cast<const volatile unsigned char *>(a);
    const auto *y = static_cast<const volatile unsigned char *>(b);
    unsigned diff = 0;
    for (std::size_t i = 0; i < n; ++i)
        diff |= static_cast<unsigned>(x[i] ^ y[i]);
    // 0 for no difference, else 1, then 0 or -1.
    return -static_cast<int>((diff + 0xffu) >> 8);
}
