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
    // rhash is given just the two readable files, so its output is what must remain once the
    // failing names are skipped.
    const Output expected = run(dir, kRhash + " --gost94 a b");
    // The failing names sit between and after good ones, and -j 2 follows the operands, so options
    // must be accepted there too.
    const Output got = run(dir, kGost94sum + " a nowhere b 'sub dir' -j 2");
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, expected.out);
    EXPECT_EQ(got.err, "gost94sum: nowhere: No such file or directory\n"
                       "gost94sum: sub dir: Is a directory\n");
}

// Every line form sha256sum writes, for names that need escaping and names
// that do not: sha256sum's line with the digest and tag swapped for ours.
TEST(CommandLine, LineFormsAndEscapingMatchSha256sum) {
    ScratchDir dir;
    // "-t --tag" is accepted here, while the reverse order, "--tag -t", is a usage error in
    // UsageErrors below.
    const char *const forms[] = {
        "",    " --tag",    " -b",    " -t",       " --binary -t",
        " -z", " --tag -z", " -b -z", " -t --tag", " --text"};
    for (const std::string name :
         {"plain", "back\\slash", "new\nline", "both\\\n", "car\r", "\rlead",
          "all\\\r\n"}) {
        // The file holds its own name as contents, so each name has a different digest.
        write_file(dir / name, name);
        // The bytes come through a pipe, so the line starts with the digest itself: with the real
        // name, an escaped line would start with a backslash and substr(0, 64) would be off by
        // one. printf %s adds no newline, which keeps the bytes equal to the file's.
        const std::string sha =
            run(dir, "printf %s " + quoted(name) + " | " + kSha256sum).out;
        const std::string ours =
            run(dir, kRhash + " --gost94 -", (dir / name).string()).out;
        for (const char *form : forms) {
            SCOPED_TRACE(std::string(form) + " " + quoted(name));
            const Output oracle =
                run(dir, kSha256sum + form + " " + quoted(name));
            // Without a good line the digest search below could return npos, and replace would
            // throw instead of failing with a clear message.
            ASSERT_EQ(oracle.status, 0);
            std::string expected = oracle.out;
            // The digest is searched for, not taken at a fixed place: it comes first in a plain
            // line, after a backslash in an escaped one and last in a tagged one.
            expected.replace(expected.find(sha.substr(0, 64)), 64,
                             ours.substr(0, 64));
            // Only tagged forms contain this text. Both tags are six characters long, so the rest
            // of the line stays as it was.
            if (const auto tag = expected.find("SHA256 (");
                tag != expected.npos)
                expected.replace(tag, 6, "GOST94");
            const Output got = run(dir, kGost94sum + form + " " + quoted(name));
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.out, expected);
            EXPECT_EQ(got.err, "");
        }
    }
}

// A closed standard descriptor is never handed out to a file: reading a
// closed standard input fails for "-" alone, whatever runs beside it, and
// a closed standard output fails the run.
TEST(CommandLine, ClosedStandardDescriptors) {
    ScratchDir dir;
    // 4 MiB plus three bytes, so "big" is still a long read next to "small" when several jobs run.
    write_file(dir / "big", std::string(4 << 20, 'b') + "end");
    write_file(dir / "small", "small");
    const std::string big = run(dir, kRhash + " --gost94 big").out;
    const std::string small = run(dir, kRhash + " --gost94 small").out;
    // Two lines with correct digests, then one naming "-". Its 64 zeros are a well-formed digest,
    // so the line is parsed and fails on reading, not as malformed.
    write_file(dir / "list", run(dir, kGost94sum + " big small").out +
                                 std::string(64, '0') + "  -\n");
    const std::string bad_stdin = "gost94sum: -: Bad file descriptor\n";
    struct Case {
        const char *args;
        std::string out, err;
        int status;
    };
    // The shell closes the descriptor with "<&-", ">&-" or "2>&-". A closed standard error loses
    // the message about "nowhere" but not the status 1, and a closed standard input does no harm
    // when nothing reads it, as the last case shows. When the list itself is "-", there is no
    // per-file report and no warning count.
    const Case cases[] = {
        {"big big small - <&-", big + big + small, bad_stdin, 1},
        {"- big <&-", big, bad_stdin, 1},
        {"-c list <&-", "big: OK\nsmall: OK\n-: FAILED open or read\n",
         bad_stdin + "gost94sum: WARNING: 1 listed file could not be read\n",
         1},
        {"-c - <&-", "", bad_stdin, 1},
        {"big small >&-", "", "gost94sum: write error: Bad file descriptor\n",
         1},
        {"big nowhere small 2>&-", big + small, "", 1},
        {"big small <&- 2>&-", big + small, "", 0},
    };
    // Output, messages and status must be the same on one thread and on four.
    for (const char *jobs : {"-j 1", "-j 4"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(jobs) + " " + c.args);
            const Output got = run(dir, kGost94sum + " " + jobs + " " + c.args);
            EXPECT_EQ(got.out, c.out);
            EXPECT_EQ(got.err, c.err);
            EXPECT_EQ(got.status, c.status);
        }
    }
}

// args is pasted into a shell command as it stands, and err holds the expected line without its
// newline.
struct UsageCase {
    const char *args;
    int status;
    const char *err; // the first line of standard error
};

TEST(CommandLine, UsageErrors) {
    // Option order matters where two rules could apply: "-c --tag -t" is refused for mixing --tag
    // with --text, but "-c -t --tag" for using --tag with -c. With "-c --tag -z" the --zero
    // message is the one printed.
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
        {"--tag -t x", 1, "gost94sum: --tag does not support --text mode"},
        {"-c --tag -t x", 1, "gost94sum: --tag does not support --text mode"},
        {"-c -z x", 1,
         "gost94sum: the --zero option is not supported when verifying "
         "checksums"},
        {"-c --tag -z x", 1,
         "gost94sum: the --zero option is not supported when verifying "
         "checksums"},
        {"-c -t --tag x", 1,
         "gost94sum: the --tag option is meaningless when verifying checksums"},
        {"-c -b x", 1,
         "gost94sum: the --binary and --text options are meaningless when "
         "verifying checksums"},
        {"--check --text x", 1,
         "gost94sum: the --binary and --text options are meaningless when "
         "verifying checksums"},
    };
    ScratchDir dir;
    for (const UsageCase &c : cases) {
        const Output got = run(dir, kGost94sum + " " + c.args);
        EXPECT_EQ(got.status, c.status) << c.args;
        EXPECT_EQ(got.out, "") << c.args;
        // If there is no newline, find gives npos and the whole text is compared.
        EXPECT_EQ(got.err.substr(0, got.err.find('\n')), c.err) << c.args;
        EXPECT_NE(got.err.find("Try 'gost94sum --help'"), std::string::npos);
    }
}

TEST(CommandLine, HelpAndVersion) {
    ScratchDir dir;
    const Output help = run(dir, kGost94sum + " --help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this checks a prefix without
    // scanning the rest of the text.
    EXPECT_EQ(help.out.rfind("Usage: gost94sum [OPTION]... [FILE]...\n", 0),
              0u);
    for (const char *option :
         {"--check", "--jobs", "--tag", "--binary", "--text", "--zero",
          "--reverse", "--quiet", "--status", "--strict", "--warn"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    const Output version = run(dir, kGost94sum + " --version");
    EXPECT_EQ(version.status, 0);
    // The prefix ends before the version number, so a new release does not break the test.
    EXPECT_EQ(version.out.rfind("gost94sum (Velmoran) ", 0), 0u);
}

// Digests, help or version that could not be written are a failure, not a
// success.
TEST(CommandLine, WriteErrorFails) {
    ScratchDir dir;
    // "/dev/null" is an empty input that still yields a digest line. "-c --help" must print the
    // help, even though -c was given with no list.
    for (const char *args : {"/dev/null", "--help", "--version", "-c --help"}) {
        // /dev/full opens normally but every write to it fails with ENOSPC, so the error shows up
        // only when output is really written or flushed.
        const Output got = run(dir, kGost94sum + " " + args + " > /dev/full");
        EXPECT_EQ(got.status, 1) << args;
        EXPECT_EQ(got.err, "gost94sum: write error: No space left on device\n")
            << args;
    }
}

} // namespace
} // namespace gost94sum_test
