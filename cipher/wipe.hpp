// Clearing memory that held a secret, in a way the compiler may not drop as
// a dead store.
#pragma once

#include <cstddef>
#include <string.h>

namespace velmoran {

inline void wipe(void *p, std::size_t n) { explicit_bzero(p, n); }

} // namespace velmoran
