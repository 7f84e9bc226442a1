#include "checksum_line.hpp"
#include "commands.hpp"
#include "ordered_hashing.hpp"
#include "report.hpp"

#include <cstdio>
#include <string>

namespace gost94sum {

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
