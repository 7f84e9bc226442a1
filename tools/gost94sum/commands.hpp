// The two things gost94sum does. Each returns the exit status.
#pragma once

#include "options.hpp"

namespace gost94sum {

// Prints a checksum line for every file of options.files.
int print_digests(const Options &options);

// Checks the digests listed in every file of options.files.
int check_digests(const Options &options);

} // namespace gost94sum
