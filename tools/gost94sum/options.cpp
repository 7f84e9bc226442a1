/*
 * Turns the command line into options and a file list, or into an exit status that tells the
 * caller to stop. One loop over getopt_long() records the flags; help, version and the first bad
 * option end it at once. Combinations are judged only after the loop, since options may come in
 * any order, and the file names are collected last. When the exit status is set, the options may
 * be only partly filled in.
 */
#include "options.hpp"
#include "report.hpp"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace gost94sum {
namespace {

// Bounds both sources of the job count: parse_jobs() refuses a larger number, default_jobs() cuts
// it down.
constexpr unsigned kMaxJobs = 1024;

// Codes for options without a short letter. They start above every character value, so the switch
// cannot mistake one for a letter.
enum LongOnly {
    kTag = 256,
    kCryptoPro,
    kReverse,
    kIgnoreMissing,
    kQuiet,
    kStatus,
    kStrict,
    kHelp,
    kVersion,
};

// With a null third member getopt_long() returns the fourth, so a long option with a short letter
// lands in the same case as that letter. The all-zero entry ends the table and must stay last.
const option kLongOptions[] = {
    {"binary", no_argument, nullptr, 'b'},
    {"check", no_argument, nullptr, 'c'},
    {"cryptopro", no_argument, nullptr, kCryptoPro},
    {"jobs", required_argument, nullptr, 'j'},
    {"reverse", no_argument, nullptr, kReverse},
    {"tag", no_argument, nullptr, kTag},
    {"text", no_argument, nullptr, 't'},
    {"zero", no_argument, nullptr, 'z'},
    {"ignore-missing", no_argument, nullptr, kIgnoreMissing},
    {"quiet", no_argument, nullptr, kQuiet},
    {"status", no_argument, nullptr, kStatus},
    {"strict", no_argument, nullptr, kStrict},
    {"warn", no_argument, nullptr, 'w'},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// One source line per line of help.
// clang-format off
void print_help() {
    // The result is not looked at here: run() flushes standard output after parsing and turns a
    // failed write into exit status 1.
    std::fputs(
        "Usage: gost94sum [OPTION]... [FILE]...\n"
        "Print or check GOST R 34.11-94 digests (test parameter S-boxes).\n"
        "\n"
        "With no FILE, or when FILE is -, read standard input.\n"
        "  -b, --binary       read in binary mode\n"
        "  -c, --check        read digests from the FILEs and check them\n"
        "      --cryptopro    use the CryptoPro S-box set (as rhash\n"
        "                       --gost94-cryptopro); with --check, for lines\n"
        "                       without a tag\n"
        "  -j, --jobs=N       hash up to N files at once (default: one per CPU)\n"
        "      --reverse      write and read digests byte-reversed, last byte\n"
        "                       first, as gostsum and rhash --gost-reverse do;\n"
        "                       plain lines as gostsum's, one space before the\n"
        "                       name\n"
        "      --tag          create a BSD-style checksum\n"
        "  -t, --text         read in text mode (default)\n"
        "  -z, --zero         end each output line with NUL, not newline,\n"
        "                       and disable file name escaping\n"
        "\n"
        "The following five options are useful only when verifying checksums:\n"
        "      --ignore-missing  don't fail or report status for missing files\n"
        "      --quiet          don't print OK for each successfully verified file\n"
        "      --status         don't output anything, status code shows success\n"
        "      --strict         exit non-zero for improperly formatted checksum lines\n"
        "  -w, --warn           warn about improperly formatted checksum lines\n"
        "\n"
        "      --help     display this help and exit\n"
        "      --version  output version information and exit\n"
        "\n"
        "Each output line is the digest in lowercase hexadecimal, two spaces and\n"
        "the file name (with --binary a space and '*'; binary and text mode read\n"
        "alike); --tag prints 'GOST94 (name) = digest' instead ('GOST94-CRYPTOPRO\n"
        "(name) = digest' with --cryptopro), and --check reads both tags. A name\n"
        "holding a backslash, a newline or a carriage return is escaped and its\n"
        "line starts with a backslash. The exit status is 0 when every file was\n"
        "read (and, with --check, every digest matched), 1 otherwise.\n",
        stdout);
}
// clang-format on

int usage_error(const char *message) {
    // Null when the caller has already reported the error in its own words and only the hint is
    // left to print.
    if (message != nullptr)
        report(message);
    std::fputs("Try 'gost94sum --help' for more information.\n", stderr);
    return 1;
}

// Takes plain decimal digits only. from_chars() accepts no leading blank or plus sign and reports
// a number too large for unsigned; comparing `rest` with `end` refuses "4x". So "1024" passes,
// while "", "0" and "1025" give nothing.
std::optional<unsigned> parse_jobs(const char *text) {
    unsigned value = 0;
    const char *end = text + std::strlen(text);
    auto [rest, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || rest != end || value == 0 || value > kMaxJobs)
        return std::nullopt;
    return value;
}

unsigned default_jobs() {
    // Zero means that the number of CPUs could not be determined.
    const unsigned cpus = std::thread::hardware_concurrency();
    if (cpus == 0)
        return 1;
    return cpus < kMaxJobs ? cpus : kMaxJobs;
}

} // namespace

ParsedCommandLine parse_command_line(int argc, char **argv) {
    ParsedCommandLine parsed;
    Options &options = parsed.options;
    options.jobs = default_jobs();

    opterr = 0; // reported below, under the program's own name
    int c;
    // -b or -t as given, the last one counting; --tag implies -b.
    std::optional<bool> binary;
    // The leading colon makes getopt_long() return ':' for a missing argument and '?' for an
    // unknown option, so that each gets its own message.
    while ((c = getopt_long(argc, argv, ":bcj:tzw", kLongOptions, nullptr)) !=
           -1) {
        switch (c) {
        case 'b': binary = true; break;
        case 'c': options.check = true; break;
        case 't': binary = false; break;
        case 'z': options.zero = true; break;
        case 'w': options.warn = true; break;
        case kCryptoPro: options.cryptopro = true; break;
        case kReverse: options.reverse = true; break;
        // Order matters here: "-t --tag" ends with binary true and is accepted, while "--tag -t"
        // ends with false and is refused as a conflict below.
        case kTag:
            options.tag = true;
            binary = true;
            break;
        case kIgnoreMissing: options.ignore_missing = true; break;
        case kQuiet: options.quiet = true; break;
        case kStatus: options.status = true; break;
        case kStrict: options.strict = true; break;
        // A later -j replaces an earlier one, but a bad value ends parsing wherever it stands.
        case 'j': {
            auto jobs = parse_jobs(optarg);
            if (!jobs) {
                report("invalid number of jobs: '" + std::string(optarg) +
                       "' (1 to " + std::to_string(kMaxJobs) + ")");
                parsed.exit_status = usage_error(nullptr);
                return parsed;
            }
            options.jobs = *jobs;
            break;
        }
        // Acts as soon as it is met: options after it are not looked at, while a bad option before
        // it has already ended the parsing.
        case kHelp:
            print_help();
            parsed.exit_status = 0;
            return parsed;
        case kVersion:
            std::fputs("gost94sum (Velmoran) " GOST94SUM_VERSION "\n", stdout);
            parsed.exit_status = 0;
            return parsed;
        // optind has already moved past the option, so the word before it is the one to show.
        case ':':
            report("option '" + std::string(argv[optind - 1]) +
                   "' requires an argument");
            parsed.exit_status = usage_error(nullptr);
            return parsed;
        default:
            // An unknown short option leaves its letter in optopt. It may sit in a cluster such as
            // -bx, so the letter alone is named; an unknown long option leaves 0 and is shown as
            // the whole word.
            if (optopt != 0)
                report("invalid option -- '" +
                       std::string(1, static_cast<char>(optopt)) + "'");
            else
                report("unrecognized option '" + std::string(argv[optind - 1]) +
                       "'");
            parsed.exit_status = usage_error(nullptr);
            return parsed;
        }
    }

    // The first match decides the message. An unset `binary` does not equal false, so the first
    // test needs a real -t. --tag also sets `binary`, so its own test with --check must come
    // before the one on has_value(), or the message would blame --binary and --text.
    const char *conflict =
        options.tag && binary == false ? "--tag does not support --text mode"
        : options.check && options.zero
            ? "the --zero option is not supported when verifying checksums"
        : options.check && options.tag
            ? "the --tag option is meaningless when verifying checksums"
        : options.check && binary.has_value()
            ? "the --binary and --text options are meaningless when "
              "verifying checksums"
            : nullptr;
    if (conflict != nullptr) {
        parsed.exit_status = usage_error(conflict);
        return parsed;
    }
    // Only now may the default be filled in; earlier it would hide whether -b or -t was given.
    options.binary = binary.value_or(false);
    if (!options.check) {
        // When several are given, the first in this order is named, not the first on the command
        // line.
        const char *check_only = options.ignore_missing ? "--ignore-missing"
                                 : options.quiet        ? "--quiet"
                                 : options.status       ? "--status"
                                 : options.strict       ? "--strict"
                                 : options.warn         ? "--warn"
                                                        : nullptr;
        if (check_only != nullptr) {
            report("the " + std::string(check_only) +
                   " option is meaningful only when verifying checksums");
            parsed.exit_status = usage_error(nullptr);
            return parsed;
        }
    }

    // GNU getopt_long() by default moves the operands behind the options, so names written between
    // options are found here too, in their given order.
    for (int i = optind; i < argc; ++i)
        options.files.emplace_back(argv[i]);
    // The list is thus never empty on success, and "-" is the name that both printing and checking
    // take for standard input.
    if (options.files.empty())
        options.files.emplace_back("-");
    return parsed;
}

} // namespace gost94sum
