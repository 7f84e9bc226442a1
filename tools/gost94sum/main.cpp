// gost94sum: print or check GOST R 34.11-94 digests of files.
#include "commands.hpp"
#include "options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int run(int argc, char **argv) {
    const gost94sum::ParsedCommandLine parsed =
        gost94sum::parse_command_line(argc, argv);
    if (parsed.exit_status)
        return *parsed.exit_status;

    const gost94sum::Options &options = parsed.options;
    int status = options.check ? gost94sum::check_digests(options)
                               : gost94sum::print_digests(options);

    // A digest that never reached its reader is a failure too.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "gost94sum: write error: %s\n",
                     std::strerror(errno));
        status = 1;
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &e) { // out of memory or threads
        std::fflush(stdout);
        std::fprintf(stderr, "gost94sum: %s\n", e.what());
        return 1;
    }
}
