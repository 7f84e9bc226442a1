// gost94sum --check against sha256sum --check: the same checksum file, made
// by each tool for its own digest, gives the same report, warnings and exit
// status under every option, once the program and algorithm names are
// swapped.
#include "run_tool.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace gost94sum_test {
namespace {

// How one line of the checksum file is made.
enum class Kind {
    Plain,    // the tool's own line for the file
    Tag,      // the tool's --tag line
    Star,     // plain, with the binary-mode '*' before the name
    Upper,    // plain, with the digest in capitals
    Crlf,     // plain, ended by "\r\n"
    Literal,  // the text as given
};

struct LineRecipe {
    Kind kind;
    std::string text; // the file name, or the literal line
};

struct Scenario {
    const char *title;
    std::vector<LineRecipe> lines;
    std::vector<const char *> option_sets;
};

const std::vector<std::string> kFiles = {
    "good", "good two", "changed", "missing", "back\\slash", "new\nline",
};

std::string make_line(const std::string &tool, const ScratchDir &dir,
                      const LineRecipe &recipe) {
    if (recipe.kind == Kind::Literal)
        return recipe.text + "\n";
    const Output made =
        run(dir, tool + (recipe.kind == Kind::Tag ? " --tag " : " ") +
                     quoted(recipe.text));
    std::string line = made.out;
    const std::size_t digest_at = line.front() == '\\' ? 1 : 0;
    switch (recipe.kind) {
    case Kind::Star:
        line.replace(line.find("  "), 2, " *");
        break;
    case Kind::Upper:
        std::transform(line.begin() + digest_at, line.begin() + digest_at + 64,
                       line.begin() + digest_at,
                       [](char c) { return static_cast<char>(std::toupper(c)); });
        break;
    case Kind::Crlf:
        line.insert(line.size() - 1, "\r");
        break;
    default:
        break;
    }
    return line;
}

std::string replace_all(std::string s, const std::string &from,
                        const std::string &to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != s.npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// sha256sum's report in gost94sum's words.
Output as_gost94sum(Output out) {
    for (std::string *text : {&out.out, &out.err}) {
        *text = replace_all(*text, kSha256sum, "gost94sum");
        *text = replace_all(*text, "sha256sum", "gost94sum");
        *text = replace_all(*text, "SHA256", "GOST94");
    }
    return out;
}

void check_scenario(const Scenario &scenario) {
    ScratchDir dir;
    for (std::size_t i = 0; i < kFiles.size(); ++i)
        write_file(dir / kFiles[i], "contents " + std::to_string(i));

    for (const char *tool : {"gost94sum", "sha256sum"}) {
        const std::string program = tool[0] == 'g' ? kGost94sum : kSha256sum;
        std::string list;
        for (const LineRecipe &recipe : scenario.lines)
            list += make_line(program, dir, recipe);
        write_file(dir / (std::string(tool) + ".list"), list);
    }
    write_file(dir / "changed", "contents changed");
    std::filesystem::remove(dir / "missing");

    for (const char *options : scenario.option_sets) {
        SCOPED_TRACE(std::string(scenario.title) + ", options: " + options);
        const Output expected = as_gost94sum(run(
            dir, kSha256sum + " -c " + options + " sha256sum.list"));
        for (const char *jobs : {"", " -j 1"}) {
            const Output got = run(dir, kGost94sum + " -c " + options + jobs +
                                            " gost94sum.list");
            EXPECT_EQ(got.out, expected.out) << jobs;
            EXPECT_EQ(got.err, expected.err) << jobs;
            EXPECT_EQ(got.status, expected.status) << jobs;
        }
    }
}

const std::vector<const char *> kAllOptions = {
    "",         "--quiet",          "--status",
    "--warn",   "--strict",         "--strict --warn",
    "-w",  "--ignore-missing", "--ignore-missing --quiet",
    "--status --strict",
};

const std::vector<Scenario> kScenarios = {
    {"every form, all passing",
     {{Kind::Plain, "good"},
      {Kind::Tag, "good two"},
      {Kind::Literal, "# a comment"},
      {Kind::Literal, ""},
      {Kind::Star, "good"},
      {Kind::Upper, "good two"},
      {Kind::Crlf, "good"},
      {Kind::Plain, "back\\slash"},
      {Kind::Tag, "back\\slash"},
      {Kind::Plain, "new\nline"},
      {Kind::Tag, "new\nline"}},
     kAllOptions},
    {"mismatch, missing file and malformed lines",
     {{Kind::Plain, "good"},
      {Kind::Literal, "not a checksum line"},
      {Kind::Plain, "changed"},
      {Kind::Tag, "missing"},
      {Kind::Literal, "\\bad escape \\q"},
      {Kind::Plain, "new\nline"},
      {Kind::Literal, "0123  too short"}},
     kAllOptions},
    {"only malformed lines",
     {{Kind::Literal, "junk"}, {Kind::Literal, "GOST94 (x) = 12"}},
     {"", "--status", "--warn"}},
    {"only a missing file",
     {{Kind::Plain, "missing"}},
     {"", "--ignore-missing", "--ignore-missing --status"}},
};

TEST(Check, MatchesSha256sum) {
    for (const Scenario &scenario : kScenarios)
        check_scenario(scenario);
}

TEST(Check, SeveralListsAndAnUnreadableOne) {
    ScratchDir dir;
    write_file(dir / "a", "a");
    for (const auto &[tool, program] :
         {std::pair{"gost94sum", kGost94sum}, {"sha256sum", kSha256sum}}) {
        const std::string line = run(dir, program + " a").out;
        write_file(dir / (std::string(tool) + ".good"), line);
        write_file(dir / (std::string(tool) + ".bad"),
                   std::string(64, '0') + line.substr(64));
    }
    for (const char *order : {" .good .bad absent", " absent .good .good"}) {
        auto lists = [&](const std::string &tool) {
            std::string args = order;
            args = replace_all(args, " .", " " + tool + ".");
            return args;
        };
        SCOPED_TRACE(order);
        const Output expected =
            as_gost94sum(run(dir, kSha256sum + " -c" + lists("sha256sum")));
        const Output got = run(dir, kGost94sum + " -c" + lists("gost94sum"));
        EXPECT_EQ(got.out, expected.out);
        EXPECT_EQ(got.err, expected.err);
        EXPECT_EQ(got.status, expected.status);
    }
}

// The list itself may come from standard input.
TEST(Check, ListFromStandardInput) {
    ScratchDir dir;
    write_file(dir / "a", "a");
    write_file(dir / "list", run(dir, kGost94sum + " a").out);
    const Output got = run(dir, kGost94sum + " -c", (dir / "list").string());
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "a: OK\n");
}

} // namespace
} // namespace gost94sum_test
