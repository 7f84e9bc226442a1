// The text of checksum lines: the plain form "digest  name", the BSD form
// "GOST94 (name) = digest", and the escaping of awkward file names, as
// sha256sum writes and reads them.
#pragma once

#include <velmoran.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace gost94sum {

inline constexpr std::string_view kTagName = "GOST94";

std::string to_hex(const velmoran::Digest &digest);

// One output line with its newline. A name holding a backslash or a newline
// is written with those escaped (\\ and \n) behind a leading backslash.
std::string format_line(const velmoran::Digest &digest, std::string_view name,
                        bool bsd_tag);

// A name as shown in check results and diagnostics: escaped, behind a
// leading backslash, only when it holds a newline (which would break the
// line apart).
std::string display_name(std::string_view name);

struct ChecksumEntry {
    velmoran::Digest digest;
    std::string name;
};

// Parses one line of a checksum file, without its line end, in either form.
// Returns nothing for a line that is not properly formatted.
std::optional<ChecksumEntry> parse_line(std::string_view line);

} // namespace gost94sum
