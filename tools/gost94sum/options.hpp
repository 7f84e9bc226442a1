// Command-line options of gost94sum.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gost94sum {

struct Options {
    bool check = false;          // -c: verify the digests listed in FILEs
    bool tag = false;            // --tag: BSD-style lines
    bool cryptopro = false;      // --cryptopro: the CryptoPro S-box set
    bool reverse = false;        // --reverse: digests byte-reversed
    bool binary = false;         // -b: plain lines mark the name with '*'
    bool zero = false;           // -z: lines end with NUL, names unescaped
    bool ignore_missing = false; // --ignore-missing: skip absent listed files
    bool quiet = false;          // --quiet: no "OK" lines
    bool status = false;         // --status: nothing on stdout
    bool strict = false;         // --strict: malformed lines fail the check
    bool warn = false;           // -w: a warning per malformed line
    unsigned jobs = 1;           // -j: files hashed at once
    std::vector<std::string> files;
};

// What the command line asks for: a run with these options, or an exit
// status once --help, --version or a usage error has been handled.
struct ParsedCommandLine {
    Options options;
    std::optional<int> exit_status;
};

ParsedCommandLine parse_command_line(int argc, char **argv);

} // namespace gost94sum
