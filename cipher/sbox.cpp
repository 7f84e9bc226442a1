// The S-box set (the GOST R 34.11-94 test parameter set), the expanded
// tables built from it, and the load-time start-up that builds them.
#include "gost_core.hpp"
#include "sbox_rows.hpp"

namespace velmoran {

const unsigned char sbox_rows[8][16] = VELMORAN_SBOX_ROWS;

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
