// The S-box set (the GOST R 34.11-94 test parameter set) as an initializer,
// stored S8 first: row 0 is S8, row 7 is S1; entry i substitutes nibble i.
// The library's stored rows are defined from it, and the bit-sliced kernel
// builds its S-box circuits from it at compile time, so both always agree.
#pragma once

#define VELMORAN_SBOX_ROWS                                                     \
    {                                                                          \
        {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},     /* S8 */   \
            {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12}, /* S7 */   \
            {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14}, /* S6 */   \
            {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2}, /* S5 */   \
            {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3}, /* S4 */   \
            {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11}, /* S3 */   \
            {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9}, /* S2 */   \
            {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3}, /* S1 */   \
    }
