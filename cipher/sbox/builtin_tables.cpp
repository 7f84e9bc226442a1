// The S-box set (the GOST R 34.11-94 test parameter set), the expanded
// tables built from it, and the load-time start-up that builds them.
#include "sbox/builtin_tables.hpp"
#include "sbox/builtin_rows.hpp"

namespace velmoran::internal {

const unsigned char sbox_rows[8][16] = VELMORAN_SBOX_ROWS;

namespace {

constexpr unsigned char kRows[8][16] = VELMORAN_SBOX_ROWS;

// Tj[v]: Tj pairs stored rows 2j (high nibble) and 2j+1 (low nibble).
constexpr unsigned char expanded_entry(const unsigned char (&rows)[8][16],
                                       int j, int v) {
    return static_cast<unsigned char>(rows[2 * j][v >> 4] << 4 |
                                      rows[2 * j + 1][v & 15]);
}

} // namespace

int32_t expansion_flag = 0;

// Filled in at compile time with what the start-up routine builds, so that
// a call made before it runs (from a .preinit_array function, or from the
// constructor of a library initialised first) still finds whole tables.
#define VELMORAN_T4(j, v)                                                      \
    expanded_entry(kRows, j, v), expanded_entry(kRows, j, v + 1),              \
        expanded_entry(kRows, j, v + 2), expanded_entry(kRows, j, v + 3)
#define VELMORAN_T16(j, v)                                                     \
    VELMORAN_T4(j, v), VELMORAN_T4(j, v + 4), VELMORAN_T4(j, v + 8),           \
        VELMORAN_T4(j, v + 12)
#define VELMORAN_T64(j, v)                                                     \
    VELMORAN_T16(j, v), VELMORAN_T16(j, v + 16), VELMORAN_T16(j, v + 32),      \
        VELMORAN_T16(j, v + 48)
#define VELMORAN_T256(j)                                                       \
    {                                                                          \
        VELMORAN_T64(j, 0), VELMORAN_T64(j, 64), VELMORAN_T64(j, 128),         \
            VELMORAN_T64(j, 192)                                               \
    }
constinit unsigned char expanded[4][256] = {VELMORAN_T256(0), VELMORAN_T256(1),
                                            VELMORAN_T256(2), VELMORAN_T256(3)};
#undef VELMORAN_T256
#undef VELMORAN_T64
#undef VELMORAN_T16
#undef VELMORAN_T4

uint32_t library_startup(void * /*module_handle*/, uint32_t code) {
    if (code != 0 || expansion_flag != 0)
        return 1;
    for (int v = 0; v < 256; ++v)
        for (int j = 0; j < 4; ++j)
            expanded[j][v] = expanded_entry(sbox_rows, j, v);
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

} // namespace velmoran::internal
