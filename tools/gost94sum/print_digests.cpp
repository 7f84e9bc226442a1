#include "checksum_line.hpp"
#include "commands.hpp"
#include "ordered_hashing.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace gost94sum {

void report(std::string_view message) {
    std::fflush(stdout);
    std::fprintf(stderr, "gost94sum: %.*s\n", static_cast<int>(message.size()),
                 message.data());
}

void report_error(std::string_view name, int error) {
    report(display_name(name) + ": " + std::strerror(error));
}

int print_digests(const Options &options) {
    int status = 0;
    hash_in_order(options.files, options.jobs,
                  [&](std::size_t i, const FileDigest &result) {
                      const std::string &name = options.files[i];
                      if (result.error != 0) {
                          report_error(name, result.error);
                          status = 1;
                          return;
                      }
                      const std::string line =
                          format_line(result.digest, name, options.tag);
                      std::fwrite(line.data(), 1, line.size(), stdout);
                  });
    return status;
}

} // namespace gost94sum
