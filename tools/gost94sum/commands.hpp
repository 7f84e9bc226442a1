// The two things gost94sum does. Each returns the exit status.
#pragma once

#include "options.hpp"

#include <string_view>

namespace gost94sum {

// Prints a checksum line for every file of options.files.
int print_digests(const Options &options);

// Checks the digests listed in every file of options.files.
int check_digests(const Options &options);

// "gost94sum: NAME: reason" on standard error, after whatever standard
// output holds so far, so the two streams stay in order.
void report_error(std::string_view name, int error);
void report(std::string_view message);

} // namespace gost94sum
