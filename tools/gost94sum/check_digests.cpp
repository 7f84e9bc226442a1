#include "checksum_line.hpp"
#include "commands.hpp"
#include "ordered_hashing.hpp"
#include "report.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace gost94sum {
namespace {

struct Line {
    std::size_t number;
    std::optional<ChecksumEntry> entry; // empty: improperly formatted
};

struct CheckFile {
    int error = 0; // errno when the checksum file itself could not be read
    std::vector<Line> lines;
};

struct FileCloser {
    void operator()(std::FILE *file) const {
        if (file != stdin)
            std::fclose(file);
    }
};

// Reads the lines of a checksum file, skipping comments and empty lines and
// dropping a trailing "\n" and "\r".
CheckFile read_check_file(const std::string &name) {
    CheckFile result;
    std::unique_ptr<std::FILE, FileCloser> file(
        name == "-" ? stdin : std::fopen(name.c_str(), "rb"));
    if (!file) {
        result.error = errno;
        return result;
    }
    char *buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t number = 0;
    ssize_t length;
    while ((length = ::getline(&buffer, &capacity, file.get())) >= 0) {
        ++number;
        std::string_view text(buffer, static_cast<std::size_t>(length));
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        if (text.empty() || text.front() == '#')
            continue;
        result.lines.push_back(Line{number, parse_line(text)});
    }
    if (std::ferror(file.get()))
        result.error = errno;
    std::free(buffer);
    return result;
}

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

// Checks one checksum file; true when everything in it passed.
bool check_one(const Options &options, const std::string &check_name) {
    const CheckFile check = read_check_file(check_name);
    if (check.error != 0) {
        report_error(check_name, check.error);
        return false;
    }

    std::vector<std::string> names;
    std::vector<const Line *> listed;
    for (const Line &line : check.lines) {
        if (line.entry) {
            names.push_back(line.entry->name);
            listed.push_back(&line);
        }
    }
    std::size_t malformed = 0, unreadable = 0, mismatched = 0, verified = 0;
    std::size_t next_line = 0; // next line of `check` not yet reported
    auto warn_malformed_up_to = [&](const Line *stop) {
        while (next_line < check.lines.size() &&
               &check.lines[next_line] != stop) {
            const Line &line = check.lines[next_line++];
            if (line.entry)
                continue;
            ++malformed;
            if (options.warn)
                report(display_name(check_name) + ": " +
                       std::to_string(line.number) +
                       ": improperly formatted GOST94 checksum line");
        }
        if (stop != nullptr)
            ++next_line;
    };

    if (names.empty()) {
        warn_malformed_up_to(nullptr);
        report(display_name(check_name) +
               ": no properly formatted checksum lines found");
        return false;
    }

    hash_in_order(names, options.jobs,
                  [&](std::size_t i, const FileDigest &result) {
                      warn_malformed_up_to(listed[i]);
                      const std::string &name = names[i];
                      if (result.error != 0) {
                          if (options.ignore_missing && result.error == ENOENT)
                              return;
                          report_error(name, result.error);
                          print_result(options, name, "FAILED open or read");
                          ++unreadable;
                          return;
                      }
                      ++verified;
                      if (result.digest == listed[i]->entry->digest) {
                          if (!options.quiet)
                              print_result(options, name, "OK");
                      } else {
                          print_result(options, name, "FAILED");
                          ++mismatched;
                      }
                  });
    warn_malformed_up_to(nullptr);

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
    bool passed = true;
    for (const std::string &check_name : options.files)
        passed = check_one(options, check_name) && passed;
    return passed ? 0 : 1;
}

} // namespace gost94sum
