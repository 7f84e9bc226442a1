// The built-in set's own data, which the legacy functions read.
#pragma once

#include <cstdint>

namespace velmoran::internal {

// The library's whole data, in this order: the stored S-box rows (S8 first,
// S1 last), the expansion flag and the four expanded byte tables. The rows
// are constant; the tables hold their values from load on, and the start-up
// routine rebuilds them identically and sets the flag once per process.
extern const unsigned char sbox_rows[8][16];
extern int32_t expansion_flag;
extern unsigned char expanded[4][256];

// Load-time entry: code 0 attaches a process, anything else detaches.
// Always returns 1 (the module may be used).
uint32_t library_startup(void *module_handle, uint32_t code);

} // namespace velmoran::internal
