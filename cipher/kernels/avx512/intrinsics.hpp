// <immintrin.h> for the files built with the AVX-512 flags: GCC 12's
// AVX-512 intrinsics pass an uninitialised register as the unused merge
// source, which -Wuninitialized reports in the header itself. Include this
// before anything else that includes <immintrin.h>.
#pragma once

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
