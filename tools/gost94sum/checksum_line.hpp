// The text of checksum lines: the plain form "digest  name", the BSD form
// "GOST94 (name) = digest" ("GOST94-CRYPTOPRO (name) = digest" for the
// CryptoPro set, as rhash writes it), and the escaping of awkward file
// names, as sha256sum writes and reads them. With --reverse the digest is
// written and read last byte first, as gostsum writes it.
#pragma once

#include <velmoran.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace gost94sum {

inline constexpr std::string_view kTagName = "GOST94";
inline constexpr std::string_view kCryptoProTagName = "GOST94-CRYPTOPRO";

// The S-box set of a digest: the hash's test set or the CryptoPro set.
using velmoran::SboxSet;

std::string to_hex(const velmoran::Digest &digest);

struct LineStyle {
    bool bsd_tag = false;  // "GOST94 (name) = digest"
    bool binary = false;   // plain lines: '*' before the name
    bool reversed = false; // digest last byte first; in text mode, one
                           // space before the name, as gostsum writes it
    bool zero = false;     // ended by NUL instead of newline, never escaped
    SboxSet set = SboxSet::Gost3411Test; // names the BSD tag
};

// One output line with its end. A name holding a backslash, a newline or a
// carriage return is written with those escaped (\\, \n and \r) behind a
// leading backslash, unless the line ends with NUL.
std::string format_line(const velmoran::Digest &digest, std::string_view name,
                        const LineStyle &style);

// A name as shown in check results and diagnostics: escaped, behind a
// leading backslash, only when it holds a newline (which would break the
// line apart).
std::string display_name(std::string_view name);

struct ChecksumEntry {
    velmoran::Digest digest;
    std::string name;
    SboxSet set;
    bool tagged; // a BSD line, whose tag names the set
};

// Parses the lines of checksum files, without their line ends, in either
// form. A plain line may also have a single blank between digest and name
// (the "reversed BSD" form), but the two plain forms do not mix within a
// run: the first plain line decides which one the later ones must take. In
// the single-blank form the name starts right after that blank. A tagged
// line is under the set its tag names, a plain one under `untagged`; every
// digest is read byte-reversed when `reversed` says so.
class ChecksumParser {
  public:
    ChecksumParser(SboxSet untagged, bool reversed)
        : untagged_(untagged), reversed_(reversed) {}

    // Nothing for a line that is not properly formatted. A name that is not
    // escaped ends at its first NUL byte; an escaped one may hold none.
    std::optional<ChecksumEntry> parse(std::string_view line);

  private:
    enum class PlainForm { Undecided, TwoBlanks, SingleBlank };
    std::optional<ChecksumEntry> parse_plain(std::string_view rest,
                                             bool escaped);
    PlainForm plain_form_ = PlainForm::Undecided;
    SboxSet untagged_;
    bool reversed_;
};

} // namespace gost94sum
