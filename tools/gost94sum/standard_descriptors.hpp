// Keeps a closed standard descriptor from being handed out to a file.
#pragma once

namespace gost94sum {

// Occupies each of descriptors 0, 1 and 2 that is closed with /dev/null,
// opened for the other direction, so that the first open() of a file can
// never become standard input, output or error, and using the closed
// descriptor still fails with EBADF. False if one could not be occupied.
bool guard_standard_descriptors();

} // namespace gost94sum
