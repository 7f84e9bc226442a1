#include "checksum_line.hpp"
#include "commands.hpp"
#include "ordered_hashing.hpp"
#include "report.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace gost94sum {
namespace {

// A line of the list between reading and reporting: its number and the
// digest it lists, nothing for a line that is not properly formatted. The
// name travels with the hashing.
struct Line {
    std::size_t number;
    std::optional<velmoran::Digest> digest;
    bool tagged = false;
};

struct FileCloser {
    void operator()(std::FILE *file) const {
        if (file != stdin)
            std::fclose(file);
    }
};

struct FreeLine {
    void operator()(char *line) const { std::free(line); }
};

std::string plural(std::size_t n, const char *one, const char *many) {
    return "WARNING: " + std::to_string(n) + " " + (n == 1 ? one : many);
}

void print_result(const Options &options, const std::string &name,
                  const char *verdict) {
    if (options.status)
        return;
    const std::string line = display_name(name) + ": " + verdict + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Checks one checksum file, line by line as it is read; true when
// everything in it passed. Comments and empty lines are skipped, and a
// trailing "\n" and "\r" dropped. A list read from standard input cannot
// name standard input: such a line is not properly formatted.
bool check_one(const Options &options, ChecksumParser &parser,
               const std::string &check_name) {
    const bool list_is_stdin = check_name == "-";
    std::unique_ptr<std::FILE, FileCloser> file(
        list_is_stdin ? stdin : std::fopen(check_name.c_str(), "rb"));
    if (!file) {
        report_error(check_name, errno);
        return false;
    }

    std::deque<Line> lines; // read and not yet reported, oldest first
    std::unique_ptr<char, FreeLine> buffer;
    std::size_t capacity = 0, number = 0;
    int read_error = 0;
    const auto next = [&](std::string &name, SboxSet &set) {
        for (;;) {
            char *data = buffer.release();
            const ssize_t length = ::getline(&data, &capacity, file.get());
            buffer.reset(data);
            if (length < 0) {
                if (std::ferror(file.get()))
                    read_error = errno;
                return NextEntry::End;
            }
            ++number;
            std::string_view text(data, static_cast<std::size_t>(length));
            if (text.ends_with('\n'))
                text.remove_suffix(1);
            if (text.ends_with('\r'))
                text.remove_suffix(1);
            if (text.empty() || text.front() == '#')
                continue;
            std::optional<ChecksumEntry> entry = parser.parse(text);
            if (!entry || (list_is_stdin && entry->name == "-")) {
                lines.push_back(Line{number, std::nullopt});
                return NextEntry::Nothing;
            }
            name = std::move(entry->name);
            set = entry->set;
            lines.push_back(Line{number, entry->digest, entry->tagged});
            return NextEntry::File;
        }
    };

    std::size_t listed = 0, malformed = 0, unreadable = 0, mismatched = 0,
                verified = 0;
    // Untagged lines whose file was read, and those of them that matched.
    std::size_t untagged_verified = 0, untagged_matched = 0;
    const auto on_result = [&](const FileDigest *result,
                               const std::string &name) {
        const Line line = lines.front();
        lines.pop_front();
        if (!line.digest) {
            ++malformed;
            if (options.warn)
                report(display_name(check_name) + ": " +
                       std::to_string(line.number) +
                       ": improperly formatted GOST94 checksum line");
            return;
        }
        ++listed;
        if (result->error != 0) {
            if (options.ignore_missing && result->error == ENOENT)
                return;
            report_error(name, result->error);
            print_result(options, name, "FAILED open or read");
            ++unreadable;
            return;
        }
        ++verified;
        untagged_verified += !line.tagged;
        if (result->digest == *line.digest) {
            untagged_matched += !line.tagged;
            if (!options.quiet)
                print_result(options, name, "OK");
        } else {
            print_result(options, name, "FAILED");
            ++mismatched;
        }
    };
    hash_in_order(options.jobs, next, on_result);

    if (read_error != 0) {
        report_error(check_name, read_error);
        return false;
    }
    if (listed == 0) {
        report(display_name(check_name) +
               ": no properly formatted checksum lines found");
        return false;
    }
    if (!options.status) {
        if (malformed != 0)
            report(plural(malformed, "line is improperly formatted",
                          "lines are improperly formatted"));
        if (unreadable != 0)
            report(plural(unreadable, "listed file could not be read",
                          "listed files could not be read"));
        if (mismatched != 0)
            report(plural(mismatched, "computed checksum did NOT match",
                          "computed checksums did NOT match"));
        // Lists of other tools often differ in set or byte order alone.
        if (untagged_verified != 0 && untagged_matched == 0)
            report(
                display_name(check_name) + ": no untagged line matched; try " +
                (options.cryptopro ? "without" : "with") + " --cryptopro or " +
                (options.reverse ? "without" : "with") + " --reverse");
    }
    bool passed = unreadable == 0 && mismatched == 0 &&
                  !(options.strict && malformed != 0);
    if (options.ignore_missing && verified == 0) {
        if (!options.status)
            report(display_name(check_name) + ": no file was verified");
        passed = false;
    }
    return passed;
}

} // namespace

int check_digests(const Options &options) {
    // One parser for the whole run: the plain form that the first plain
    // line takes holds for every list.
    ChecksumParser parser(options.cryptopro ? SboxSet::Gost3411CryptoPro
                                            : SboxSet::Gost3411Test,
                          options.reverse);
    bool passed = true;
    for (const std::string &check_name : options.files)
        passed = check_one(options, parser, check_name) && passed;
    return passed ? 0 : 1;
}

} // namespace gost94sum
