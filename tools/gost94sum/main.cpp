// gost94sum: print or check GOST R 34.11-94 digests of files.
#include "commands.hpp"
#include "options.hpp"
#include "report.hpp"
#include "standard_descriptors.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

// What never reached its reader is a failure too, help and version text
// included.
// included. The reason is known only when the last flush is what failed.
bool flush_stdout() {
    if (std::fflush(stdout) != 0) {
        gost94sum::report(std::string("write error: ") + std::strerror(errno));
        return false;
    }
    if (std::ferror(stdout)) {
        gost94sum::report("write error");
        return false;
    }
    return true;
}

int run(int argc, char **argv) {
    const gost94sum::ParsedCommandLine parsed =
        gost94sum::parse_command_line(argc, argv);
    int status = 0;
    if (parsed.exit_status) {
        status = *parsed.exit_status;
    } else {
        const gost94sum::Options &options = parsed.options;
        status = options.check ? gost94sum::check_digests(options)
                               : gost94sum::print_digests(options);
    }
    return flush_stdout() ? status : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (!gost94sum::guard_standard_descriptors()) {
        gost94sum::report(std::string("/dev/null: ") + std::strerror(errno));
        return 1;
    }
    try {
        return run(argc, argv);
    } catch (const std::exception &e) { // out of memory or threads
        gost94sum::report(e.what());
        return 1;
    }
}
