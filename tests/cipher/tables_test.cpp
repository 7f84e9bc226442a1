// The expanded tables against the S-box rows as published (S1 to S8 in
// their natural order, written out here independently of the library), the
// tables as loaded, before the start-up routine has run, and the start-up
// routine's idempotence.
#include <gtest/gtest.h>

#include <cstring>

#include "core/table_rounds.hpp"

namespace {

// Row n substitutes bits 4(n-1) to 4n-1 of a word.
const unsigned char kPublished[8][16] = {
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3}, // S1
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9}, // S2
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11}, // S3
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3}, // S4
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2}, // S5
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14}, // S6
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12}, // S7
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12}, // S8
};

// Taken by a .preinit_array function, which runs before every constructor.
unsigned char tables_at_load[4][256];
int32_t flag_at_load = -1;

void copy_tables_at_load() {
    std::memcpy(tables_at_load, velmoran::internal::expanded,
                sizeof tables_at_load);
    flag_at_load = velmoran::internal::expansion_flag;
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const copy_early)() =
    copy_tables_at_load;

TEST(Tables, LoadedAsTheStartupRoutineBuildsThem) {
    EXPECT_EQ(flag_at_load, 0);
    EXPECT_EQ(velmoran::internal::expansion_flag, 1);
    EXPECT_EQ(0, std::memcmp(tables_at_load, velmoran::internal::expanded,
                             sizeof tables_at_load));
}

TEST(Tables, StoredRowsAreS8First) {
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(0, std::memcmp(velmoran::internal::sbox_rows[row],
                                 kPublished[7 - row], 16))
            << "stored row " << row;
}

TEST(Tables, EveryEntrySubstitutesItsTwoNibbles) {
    ASSERT_EQ(velmoran::internal::expansion_flag, 1);
    // Table j serves bits 24-8j to 31-8j: high nibble S(8-2j), low S(7-2j).
    for (int j = 0; j < 4; ++j)
        for (int v = 0; v < 256; ++v) {
            const int high = kPublished[7 - 2 * j][v >> 4];
            const int low = kPublished[6 - 2 * j][v & 15];
            ASSERT_EQ(velmoran::internal::expanded[j][v], high << 4 | low)
                << "T" << j << "[" << v << "]";
        }
    EXPECT_EQ(velmoran::internal::expanded[3][0],
              (14 << 4) | 4); // S2[0], S1[0]
    EXPECT_EQ(velmoran::internal::expanded[0][255],
              (12 << 4) | 12); // S8[15], S7[15]
}

TEST(Tables, FurtherAttachAndDetachChangeNothing) {
    unsigned char before[4][256];
    std::memcpy(before, velmoran::internal::expanded, sizeof before);
    for (uint32_t code : {0u, 0u, 1u, 7u, 0u}) {
        EXPECT_EQ(velmoran::internal::library_startup(nullptr, code), 1u);
        EXPECT_EQ(velmoran::internal::expansion_flag, 1);
        EXPECT_EQ(0, std::memcmp(before, velmoran::internal::expanded,
                                 sizeof before));
    }
}

TEST(Tables, StartupBuildsTablesOnlyWhenFlagIsClear) {
    unsigned char saved[4][256];
    std::memcpy(saved, velmoran::internal::expanded, sizeof saved);

    // A clear flag makes the next attach build; a detach never does.
    std::memset(velmoran::internal::expanded, 0,
                sizeof velmoran::internal::expanded);
    velmoran::internal::expansion_flag = 0;
    EXPECT_EQ(velmoran::internal::library_startup(nullptr, 1), 1u);
    EXPECT_EQ(velmoran::internal::expansion_flag, 0);
    EXPECT_EQ(velmoran::internal::expanded[0][255], 0);
    EXPECT_EQ(velmoran::internal::library_startup(nullptr, 0), 1u);
    EXPECT_EQ(velmoran::internal::expansion_flag, 1);
    EXPECT_EQ(0,
              std::memcmp(saved, velmoran::internal::expanded, sizeof saved));

    // A set flag means the tables are trusted as they stand.
    velmoran::internal::expanded[1][3] ^= 0xff;
    EXPECT_EQ(velmoran::internal::library_startup(nullptr, 0), 1u);
    EXPECT_NE(saved[1][3], velmoran::internal::expanded[1][3]);
    std::memcpy(velmoran::internal::expanded, saved, sizeof saved);
}

} // namespace
