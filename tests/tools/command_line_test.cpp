// gost94sum's command line: failures of single files, usage errors, help,
// version and a full output device.
#include "run_tool.hpp"

namespace gost94sum_test {
namespace {

// A missing file and a directory are reported, the other files still
// hashed, in order, and the exit status is 1.
TEST(CommandLine, UnreadableFilesAreReportedAndSkipped) {
    ScratchDir dir;
    write_file(dir / "a", "abc");
    write_file(dir / "b", "");
    std::filesystem::create_directory(dir / "sub dir");
    const Output expected = run(dir, kRhash + " --gost94 a b");
    const Output got =
        run(dir, kGost94sum + " a nowhere b 'sub dir' -j 2");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, expected.out);
    EXPECT_EQ(got.err, "gost94sum: nowhere: No such file or directory\n"
                       "gost94sum: sub dir: Is a directory\n");
}

TEST(CommandLine, NamesWithBackslashOrNewlineAreEscapedLikeSha256sum) {
    ScratchDir dir;
    for (const std::string name : {"back\\slash", "new\nline", "both\\\n"}) {
        write_file(dir / name, name);
        for (const char *tag : {"", " --tag"}) {
            // sha256sum's line with the digest and tag swapped for ours.
            std::string expected =
                run(dir, kSha256sum + tag + " " + quoted(name)).out;
            const std::string sha = run(dir, "printf %s " + quoted(name) +
                                                 " | " + kSha256sum).out;
            const std::string ours =
                run(dir, kRhash + " --gost94 -", (dir / name).string()).out;
            expected.replace(expected.find(sha.substr(0, 64)), 64,
                             ours.substr(0, 64));
            if (*tag)
                expected.replace(expected.find("SHA256"), 6, "GOST94");
            const Output got = run(dir, kGost94sum + tag + " " + quoted(name));
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.out, expected) << tag;
        }
    }
}

struct UsageCase {
    const char *args;
    int status;
    const char *err; // the first line of standard error
};

TEST(CommandLine, UsageErrors) {
    const UsageCase cases[] = {
        {"--bogus", 1, "gost94sum: unrecognized option '--bogus'"},
        {"-x", 1, "gost94sum: invalid option -- 'x'"},
        {"-j", 1, "gost94sum: option '-j' requires an argument"},
        {"-j 0", 1, "gost94sum: invalid number of jobs: '0' (1 to 1024)"},
        {"--jobs=many", 1,
         "gost94sum: invalid number of jobs: 'many' (1 to 1024)"},
        {"-c --tag x", 1,
         "gost94sum: the --tag option is meaningless when verifying checksums"},
        {"--quiet x", 1,
         "gost94sum: the --quiet option is meaningful only when verifying "
         "checksums"},
        {"--strict x", 1,
         "gost94sum: the --strict option is meaningful only when verifying "
         "checksums"},
    };
    ScratchDir dir;
    for (const UsageCase &c : cases) {
        const Output got = run(dir, kGost94sum + " " + c.args);
        EXPECT_EQ(got.status, c.status) << c.args;
        EXPECT_EQ(got.out, "") << c.args;
        EXPECT_EQ(got.err.substr(0, got.err.find('\n')), c.err) << c.args;
        EXPECT_NE(got.err.find("Try 'gost94sum --help'"), std::string::npos);
    }
}

TEST(CommandLine, HelpAndVersion) {
    ScratchDir dir;
    const Output help = run(dir, kGost94sum + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: gost94sum [OPTION]... [FILE]...\n", 0), 0u);
    for (const char *option : {"--check", "--jobs", "--tag", "--quiet",
                               "--status", "--strict", "--warn"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Output version = run(dir, kGost94sum + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("gost94sum (Velmoran) ", 0), 0u);
}

// Digests that could not be written are a failure, not a success.
TEST(CommandLine, WriteErrorFails) {
    ScratchDir dir;
    const Output got = run(dir, kGost94sum + " /dev/null > /dev/full");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.err, "gost94sum: write error: No space left on device\n");
}

} // namespace
} // namespace gost94sum_test
