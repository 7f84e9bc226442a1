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
    Plain,   // the tool's own line for the file
    Tag,     // the tool's --tag line
    Star,    // plain, with the binary-mode '*' before the name
    Upper,   // plain, with the digest in capitals
    Crlf,    // plain, ended by "\r\n"
    Literal, // the text as given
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
    "good",        "good two",  "changed", "missing",
    "back\\slash", "new\nline", "car\r",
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
    case Kind::Star: line.replace(line.find("  "), 2, " *"); break;
    case Kind::Upper:
        std::transform(line.begin() + digest_at, line.begin() + digest_at + 64,
                       line.begin() + digest_at, [](char c) {
                           return static_cast<char>(std::toupper(c));
                       });
        break;
    case Kind::Crlf: line.insert(line.size() - 1, "\r"); break;
    default: break;
    }
    return line;
}

std::string replace_all(std::string s, const std::string &from,
                        const std::string &to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != s.npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// sha256sum's report in gost94sum's words, which name standard input "-".
Output as_gost94sum(Output out) {
    for (std::string *text : {&out.out, &out.err}) {
        *text = replace_all(*text, "'standard input'", "-");
        *text = replace_all(*text, kSha256sum, "gost94sum");
        *text = replace_all(*text, "sha256sum", "gost94sum");
        *text = replace_all(*text, "SHA256", "GOST94");
    }
    return out;
}

// gost94sum printed, reported and exited as sha256sum did.
void expect_same(const Output &got, const Output &expected) {
    EXPECT_EQ(got.out, expected.out);
    EXPECT_EQ(got.err, expected.err);
    EXPECT_EQ(got.status, expected.status);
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
        const Output expected = as_gost94sum(
            run(dir, kSha256sum + " -c " + options + " sha256sum.list"));
        for (const char *jobs : {"", " -j 1"}) {
            const Output got = run(dir, kGost94sum + " -c " + options + jobs +
                                            " gost94sum.list");
            SCOPED_TRACE(jobs);
            expect_same(got, expected);
        }
    }
}

const std::vector<const char *> kAllOptions = {
    "",
    "--quiet",
    "--status",
    "--warn",
    "--strict",
    "--strict --warn",
    "-w",
    "--ignore-missing",
    "--ignore-missing --quiet",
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
      {Kind::Tag, "new\nline"},
      {Kind::Plain, "car\r"},
      {Kind::Tag, "car\r"},
      {Kind::Crlf, "car\r"}},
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
        // The bad list, whose only line fails, also gets the hint.
        Output expected =
            as_gost94sum(run(dir, kSha256sum + " -c" + lists("sha256sum")));
        expected.err = replace_all(
            expected.err, "did NOT match\n",
            "did NOT match\ngost94sum: gost94sum.bad: no untagged line "
            "matched; try with --cryptopro or with --reverse\n");
        const Output got = run(dir, kGost94sum + " -c" + lists("gost94sum"));
        expect_same(got, expected);
    }
}

// When every untagged line whose file was read fails, one more line after
// the warnings names the options that change how untagged lines are read,
// with or without each as the run had them. A list with a match, one whose
// failures are tagged lines or unreadable files, and --status, get none.
TEST(Check, HintWhenNoUntaggedLineMatches) {
    ScratchDir dir;
    write_file(dir / "a", "a");
    write_file(dir / "b", "b");
    const std::string warning =
        "gost94sum: WARNING: 2 computed checksums did NOT match\n";
    const std::string hint = "gost94sum: SUMS: no untagged line matched; try ";
    const struct {
        std::string list, options, err;
    } cases[] = {
        {kRhash + " --gost94-cryptopro a b", "",
         warning + hint + "with --cryptopro or with --reverse\n"},
        {kGostsum + " a b", " --cryptopro",
         warning + hint + "without --cryptopro or with --reverse\n"},
        {kRhash + " --gost94 --gost-reverse a b", " --cryptopro --reverse",
         warning + hint + "without --cryptopro or without --reverse\n"},
        {kGostsum + " -t a b", "",
         warning + hint + "with --cryptopro or with --reverse\n"},
        {kGostsum + " a b", " --status --cryptopro", ""},
        {kRhash + " --gost94 a; " + kRhash + " --gost94-cryptopro b", "",
         "gost94sum: WARNING: 1 computed checksum did NOT match\n"},
        {kRhash +
             " --gost94-cryptopro --bsd a b | sed 's/(a)/(b)/;t;s/(b)/(a)/'",
         "", warning},
        {kRhash + " --gost94-cryptopro a | sed s/a$/missing/", "",
         "gost94sum: missing: No such file or directory\n"
         "gost94sum: WARNING: 1 listed file could not be read\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list + " |" + c.options);
        write_file(dir / "SUMS", run(dir, c.list).out);
        const Output got = run(dir, kGost94sum + " -c" + c.options + " SUMS");
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, c.err);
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

// Lists written out by hand, "{a}" standing for each tool's digest of the
// file a and "{TAG}" for its tag, each checked by both tools: the blanks
// between digest and name, the two plain forms not mixing, "-" in a list
// read from standard input, and NUL bytes in names.
TEST(Check, LineParsingMatchesSha256sum) {
    struct Case {
        const char *title;
        std::string list;
        bool list_on_stdin;
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"single space", "{a} a\n", false},
        {"tab", "{a}\ta\n", false},
        {"tab, then the mode", "{a}\t a\n{a}\t*a\n", false},
        {"two blanks, then one", "{a}  a\n{a} a\n{a} *a\n", false},
        {"one blank, then two", "{a} a\n{a}  a\n{a} *a\n", false},
        {"one blank, then a tag line", "{a} a\n{TAG} (a) = {a}\n", false},
        {"\"-\" in a list on standard input",
         "{a}  a\n{a}  -\n{TAG} (-) = {a}\n", true},
        {"\"-\" in a list from a file", "{a}  -\n", false},
        {"escaped name in a list on standard input", "\\{a}  -\n", true},
        {"NUL in a name",
         "{a}  a" + nul + "junk\n{TAG} (a" + nul + "x) = {a}\n", false},
        {"NUL in an escaped name", "\\{a}  a" + nul + "\\\\\n", false},
        {"NUL in the digest", "{a}" + nul + " a\n{a}  a\n", false},
    };
    ScratchDir dir;
    write_file(dir / "a", "contents of a");
    write_file(dir / " a", "contents of a");
    write_file(dir / "*a", "contents of a");
    auto list_for = [&](const std::string &program, const std::string &tag,
                        std::string list) {
        const std::string digest = run(dir, program + " a").out.substr(0, 64);
        for (auto [from, to] :
             {std::pair<std::string, std::string>{"{a}", digest},
              {"{TAG}", tag}})
            for (std::size_t at; (at = list.find(from)) != list.npos;)
                list.replace(at, from.size(), to);
        return list;
    };
    for (const Case &c : cases) {
        write_file(dir / "gost94sum.list",
                   list_for(kGost94sum, "GOST94", c.list));
        write_file(dir / "sha256sum.list",
                   list_for(kSha256sum, "SHA256", c.list));
        for (const char *options : {"", "--warn", "--strict"}) {
            SCOPED_TRACE(std::string(c.title) + ", options: " + options);
            auto check = [&](const std::string &program, const char *tool) {
                const std::string list = std::string(tool) + ".list";
                if (c.list_on_stdin)
                    return run(dir, program + " -c " + options + " -",
                               (dir / list).string());
                return run(dir, program + " -c " + options + " " + list,
                           (dir / "a").string());
            };
            const Output expected =
                as_gost94sum(check(kSha256sum, "sha256sum"));
            const Output got = check(kGost94sum, "gost94sum");
            expect_same(got, expected);
        }
    }
}

// The list is checked as it is read: a long one costs no more memory than
// a short one. (AddressSanitizer holds freed memory and stack frames back
// on purpose, in its quarantines and fake stacks, which would count every
// line ever read; they are turned off.)
TEST(Check, LongListInBoundedMemory) {
    ScratchDir dir;
    write_file(dir / "e", "");
    const std::string line = run(dir, kGost94sum + " e").out;
    std::string list;
    for (int i = 0; i < 200000; ++i) {
        list += line;
        if (i == 999)
            write_file(dir / "short", list);
    }
    write_file(dir / "long", list);
    list.clear();
    list.shrink_to_fit();
    const std::string command =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
        "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:"
        "detect_stack_use_after_return=0\" " +
        kGost94sum + " -c --quiet ";
    for (const char *jobs : {" -j 1", " -j 8"}) {
        SCOPED_TRACE(jobs);
        const Output small = run(dir, command + "short" + jobs);
        const Output large = run(dir, command + "long" + jobs);
        for (const Output *got : {&small, &large}) {
            EXPECT_EQ(got->status, 0);
            EXPECT_EQ(got->out, "");
            EXPECT_EQ(got->err, "");
        }
        EXPECT_LT(large.max_rss_kib, small.max_rss_kib + 4 * 1024);
    }
}

// Names too long to open, of 256 KiB each: a list of them costs no more
// memory than a list of short names, beyond a few MiB, on one thread or
// many. (Output goes to /dev/null: each name is reported twice. The lists
// are written out line by line: the child's peak counts what the test
// holds when it forks.)
TEST(Check, LongNamesInBoundedMemory) {
    ScratchDir dir;
    {
        const std::string digest(64, '0');
        const std::string name(256 * 1024, 'n');
        std::ofstream short_names(dir / "short", std::ios::binary);
        std::ofstream long_names(dir / "long", std::ios::binary);
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            short_names << digest << "  s" << n << "\n";
            long_names << digest << "  " << name << n << "\n";
        }
    }
    const std::string command =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
        "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:"
        "detect_stack_use_after_return=0\" " +
        kGost94sum + " -c ";
    for (const char *jobs : {" -j 1", " -j 8", ""}) {
        SCOPED_TRACE(jobs);
        const Output small =
            run(dir, command + "short" + jobs + " >/dev/null 2>&1");
        const Output large =
            run(dir, command + "long" + jobs + " >/dev/null 2>&1");
        EXPECT_EQ(small.status, 1);
        EXPECT_EQ(large.status, 1);
        EXPECT_LT(large.max_rss_kib, small.max_rss_kib + 12 * 1024);
    }
}

// Lines with long names among ordinary ones: more name bytes than are held
// at once, reported as sha256sum reports them, in list order.
TEST(Check, LongNamesKeepListOrder) {
    ScratchDir dir;
    write_file(dir / "good", "good");
    write_file(dir / "changed", "changed");
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        names.push_back(
            std::string(64 * 1024, static_cast<char>('a' + i % 26)));
        names.push_back(i % 3 == 0 ? "changed" : "good");
    }
    for (const auto &[tool, program] :
         {std::pair{"gost94sum", kGost94sum}, {"sha256sum", kSha256sum}}) {
        const std::string good = run(dir, program + " good").out;
        const std::string digest = good.substr(0, 64);
        std::string list;
        for (const std::string &name : names)
            list += digest + "  " + name + "\n";
        write_file(dir / (std::string(tool) + ".list"), list);
    }
    const Output expected =
        as_gost94sum(run(dir, kSha256sum + " -c sha256sum.list"));
    ASSERT_EQ(expected.status, 1);
    for (const char *jobs : {" -j 1", " -j 8"}) {
        SCOPED_TRACE(jobs);
        const Output got = run(dir, kGost94sum + " -c gost94sum.list" + jobs);
        EXPECT_EQ(got.status, expected.status);
        EXPECT_TRUE(got.out == expected.out);
        EXPECT_TRUE(got.err == expected.err);
    }
}

} // namespace
} // namespace gost94sum_test
