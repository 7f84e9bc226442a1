/*
 * Prints a line for each listed file that hash_in_order could digest; a failed one is reported and
 * makes the result 1, but the rest still run.
 */
#include "checksum_line.hpp"
#include "commands.hpp"
#include "ordered_hashing.hpp"
#include "report.hpp"

#include <cstdio>
#include <string>

namespace gost94sum {

int print_digests(const Options &options) {
    const SboxSet set =
        options.cryptopro ? SboxSet::Gost3411CryptoPro : SboxSet::Gost3411Test;
    const LineStyle style{options.tag, options.binary, options.reverse,
                          options.zero, set};
    // No lock is needed here, as both callbacks run on this thread.
    int status = 0;
    std::size_t listed = 0;
    hash_in_order(
        options.jobs,
        [&](std::string &name, SboxSet &file_set) {
            if (listed == options.files.size())
                return NextEntry::End;
            name = options.files[listed++];
            file_set = set;
            return NextEntry::File;
        },
        [&](const FileDigest *result, const std::string &name) {
            // Never null here, as the source above never returns NextEntry::Nothing.
            if (result->error != 0) {
                report_error(name, result->error);
                status = 1;
                return;
            }
            const std::string line = format_line(result->digest, name, style);
            // Written by length, since under -z the line ends with NUL, which fputs would drop.
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
    return status;
}

} // namespace gost94sum
