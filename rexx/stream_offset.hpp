// The stream offset as REXX variables hold it: decimal text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kapril {

// Reads text as a signed decimal integer: leading white space, one optional
// sign, then digits up to the first other byte or the end; no digits read
// as 0 ("3abc" is 3, " 7" is 7, "" and "x" are 0). Returns false when the
// number is outside 0 to 7.
bool read_offset(const char *text, std::size_t length, int32_t *offset);

} // namespace kapril
