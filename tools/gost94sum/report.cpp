/*
 * File errors go through report too, sharing its flush and prefix.
 */
#include "report.hpp"
#include "checksum_line.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace gost94sum {

void report(std::string_view message) {
    std::fflush(stdout);
    // The precision bounds the view, which need not end in NUL.
    std::fprintf(stderr, "gost94sum: %.*s\n", static_cast<int>(message.size()),
                 message.data());
}

void report_error(std::string_view name, int error) {
    report(display_name(name) + ": " + std::strerror(error));
}

} // namespace gost94sum
