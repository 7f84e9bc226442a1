// Messages on standard error, each "gost94sum: ..." on a line of its own.
#pragma once

#include <string_view>

namespace gost94sum {

// "gost94sum: MESSAGE", after whatever standard output holds so far, so the
// two streams stay in order.
void report(std::string_view message);

// "gost94sum: NAME: reason" for a file that could not be read.
void report_error(std::string_view name, int error);

} // namespace gost94sum
