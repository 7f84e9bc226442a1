#include "stream_offset.hpp"

namespace kapril {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
}

} // namespace

bool read_offset(const char *text, std::size_t length, int32_t *offset) {
    std::size_t i = 0;
    while (i < length && is_space(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Anything past two digits is out of range already; stop counting there
    // so that long digit strings cannot overflow.
    int32_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 100)
            value = value * 10 + (text[i] - '0');
    if (negative)
        value = -value;
    if (value < 0 || value > 7)
        return false;
    *offset = value;
    return true;
}

} // namespace kapril
