// The S-box set (the GOST R 34.11-94 test parameter set), the expanded
// tables built from it, and the load-time start-up that builds them.
#include "gost_core.hpp"

namespace velmoran {

// Stored S8 first: row 0 is S8, row 7 is S1; entry i substitutes nibble i.
const unsigned char sbox_rows[8][16] = {
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},  // S8
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},  // S7
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},  // S6
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},  // S5
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},  // S4
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},  // S3
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},  // S2
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3},  // S1
};

int32_t expansion_flag = 0;
unsigned char expanded[4][256];

uint32_t library_startup(void * /*module_handle*/, uint32_t code) {
    if (code != 0 || expansion_flag != 0)
        return 1;
    // Tj pairs stored rows 2j (high nibble) and 2j+1 (low nibble).
    for (int v = 0; v < 256; ++v)
        for (int j = 0; j < 4; ++j)
            expanded[j][v] = static_cast<unsigned char>(
                sbox_rows[2 * j][v >> 4] << 4 | sbox_rows[2 * j + 1][v & 15]);
    // Publish the flag only once the tables are whole.
    __atomic_store_n(&expansion_flag, 1, __ATOMIC_RELEASE);
    return 1;
}

namespace {
// Each process has its own writable copy of the tables, so the loader's
// per-process attach and detach calls are the constructor and destructor.
__attribute__((constructor)) void on_attach() { library_startup(nullptr, 0); }
__attribute__((destructor)) void on_detach() { library_startup(nullptr, 1); }
} // namespace

} // namespace velmoran
