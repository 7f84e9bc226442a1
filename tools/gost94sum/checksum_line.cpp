/*
 * Writes a digest and a name as one line of text, and takes such a line apart again. Parsing drops
 * leading blanks and the escape mark, then tries the tagged form and last the plain one; both
 * share the decoding of digits and names, and give nothing at the first part that does not fit.
 * Only the parser keeps state, the plain form settled so far, so the lines must reach one parser
 * in list order.
 */
#include "checksum_line.hpp"

#include <algorithm>
#include <cstddef>

namespace gost94sum {
namespace {

// Two digits for each of the 32 digest bytes; parse_hex() indexes up to 2 * i + 1 and relies on
// the two sizes agreeing.
constexpr std::size_t kHexLength = 64;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string escape(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Undoes escape(). The four characters a\nb become three: a, a newline and b. A backslash at the
// end, or before any other letter, refuses the whole name.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Stepping onto the second character consumes the pair whole, so in \\n the second
        // backslash starts no new pair and the result is a backslash and an n.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return std::nullopt;
        }
    }
    // The name is later opened through c_str(), which would stop at the NUL and name a different
    // file.
    if (out.find('\0') != out.npos)
        return std::nullopt;
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Its own inverse, so the same call serves writing and reading.
velmoran::Digest reversed(velmoran::Digest digest) {
    std::reverse(digest.begin(), digest.end());
    return digest;
}

std::optional<velmoran::Digest> parse_hex(std::string_view hex) {
    if (hex.size() != kHexLength)
        return std::nullopt;
    velmoran::Digest digest;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = hex_value(hex[2 * i]);
        const int low = hex_value(hex[2 * i + 1]);
        // Tested before the shift, since -1 has every bit set and would swamp the other digit. For
        // "a7" the values 10 and 7 give 10 << 4 | 7 = 167.
        if (high < 0 || low < 0)
            return std::nullopt;
        digest[i] = static_cast<std::byte>(high << 4 | low);
    }
    return digest;
}

std::optional<std::string> parse_name(std::string_view text, bool escaped) {
    if (text.empty())
        return std::nullopt;
    if (escaped)
        return unescape(text);
    return std::string(text.substr(0, text.find('\0')));
}

// "GOST94 (name) = digest", the tag already consumed: the name runs to the
// last ')', since the digest holds none.
std::optional<ChecksumEntry> parse_bsd(std::string_view rest, bool escaped,
                                       SboxSet set, bool reverse) {
    // One space at most, so "GOST94(name)" is read too, but two spaces before the parenthesis are
    // refused.
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty() || rest.front() != '(')
        return std::nullopt;
    rest.remove_prefix(1);
    const std::size_t close = rest.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    auto name = parse_name(rest.substr(0, close), escaped);
    std::string_view tail = rest.substr(close + 1);
    while (!tail.empty() && is_blank(tail.front()))
        tail.remove_prefix(1);
    if (tail.empty() || tail.front() != '=')
        return std::nullopt;
    tail.remove_prefix(1);
    while (!tail.empty() && is_blank(tail.front()))
        tail.remove_prefix(1);
    // The rest must be exactly the digits: a blank after the digest makes the length wrong and the
    // line is refused.
    auto digest = parse_hex(tail);
    if (!name || !digest)
        return std::nullopt;
    return ChecksumEntry{reverse ? reversed(*digest) : *digest,
                         std::move(*name), set, true};
}

} // namespace

std::string to_hex(const velmoran::Digest &digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(kHexLength);
    for (std::byte b : digest) {
        const auto v = std::to_integer<unsigned>(b);
        hex += kDigits[v >> 4];
        hex += kDigits[v & 0xf];
    }
    return hex;
}

std::string format_line(const velmoran::Digest &digest, std::string_view name,
                        const LineStyle &style) {
    const bool needs_escape =
        !style.zero && name.find_first_of("\\\n\r") != name.npos;
    const std::string shown = needs_escape ? escape(name) : std::string(name);
    const std::string hex = to_hex(style.reversed ? reversed(digest) : digest);
    // The mark stands before the digest or the tag, not before the name, which is where parse()
    // looks for it.
    std::string line = needs_escape ? "\\" : "";
    if (style.bsd_tag) {
        line.append(style.set == SboxSet::Gost3411CryptoPro ? kCryptoProTagName
                                                            : kTagName);
        line.append(" (").append(shown).append(") = ").append(hex);
    } else {
        line.append(hex).append(style.binary     ? " *"
                                : style.reversed ? " "
                                                 : "  ");
        line.append(shown);
    }
    line += style.zero ? '\0' : '\n';
    return line;
}

// A lone backslash or carriage return leaves the name as it is, but once a newline is present
// escape() rewrites those as well.
std::string display_name(std::string_view name) {
    if (name.find('\n') == name.npos)
        return std::string(name);
    std::string shown = "\\";
    shown.append(escape(name));
    return shown;
}

std::optional<ChecksumEntry> ChecksumParser::parse(std::string_view line) {
    while (!line.empty() && is_blank(line.front()))
        line.remove_prefix(1);
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    // The longer tag first: it starts with the shorter.
    if (line.starts_with(kCryptoProTagName))
        return parse_bsd(line.substr(kCryptoProTagName.size()), escaped,
                         SboxSet::Gost3411CryptoPro, reversed_);
    // A line with a tag is not retried as a plain one when parse_bsd() refuses it; it could not
    // pass, as G is no hex digit.
    if (line.starts_with(kTagName))
        return parse_bsd(line.substr(kTagName.size()), escaped,
                         SboxSet::Gost3411Test, reversed_);
    return parse_plain(line, escaped);
}

// "digest  name" or "digest *name", the blank before the mode a space or a
// tab; or "digest name", the name after a single blank. A name of one
// byte after two blanks takes the single-blank form too.
std::optional<ChecksumEntry> ChecksumParser::parse_plain(std::string_view rest,
                                                         bool escaped) {
    // 64 digits, a blank and at least one byte of name make 66. This also keeps rest[kHexLength]
    // and name.front() below within bounds.
    if (rest.size() < kHexLength + 2)
        return std::nullopt;
    auto digest = parse_hex(rest.substr(0, kHexLength));
    if (!digest || !is_blank(rest[kHexLength]))
        return std::nullopt;
    std::string_view name = rest.substr(kHexLength + 1);
    // With one byte left there is no room for both a mode mark and a name, so even a '*' is then
    // the name itself.
    const bool single_blank =
        name.size() == 1 || (name.front() != ' ' && name.front() != '*');
    if (single_blank) {
        if (plain_form_ == PlainForm::TwoBlanks)
            return std::nullopt;
        // Settled before the name is decoded, so a line refused for a bad escape still decides the
        // form.
        plain_form_ = PlainForm::SingleBlank;
    } else if (plain_form_ != PlainForm::SingleBlank) {
        plain_form_ = PlainForm::TwoBlanks;
        name.remove_prefix(1);
    }
    auto parsed = parse_name(name, escaped);
    if (!parsed)
        return std::nullopt;
    return ChecksumEntry{reversed_ ? reversed(*digest) : *digest,
                         std::move(*parsed), untagged_, false};
}

} // namespace gost94sum
