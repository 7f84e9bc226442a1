// gost94sum prints, byte for byte, what rhash --gost94 prints for the same
// files (and with --cryptopro what rhash --gost94-cryptopro prints; with
// --reverse what gostsum and rhash --gost-reverse print): empty files,
// sizes around the 32-byte block, several read chunks, names with spaces,
// many files on many threads and many at once on one; and it checks the
// lists of rhash and gostsum.
#include "run_tool.hpp"

#include <filesystem>
#include <random>
#include <vector>

namespace gost94sum_test {
namespace {

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(gen());
    return s;
}

struct CorpusFile {
    std::string name;
    std::size_t size;
};

// Sizes at the block edges and past the 64 KiB read chunk; names with
// spaces, a leading dash and a leading space.
const std::vector<CorpusFile> kCorpus = {
    {"empty", 0},
    {"one byte", 1},
    {"31", 31},
    {"32", 32},
    {"33", 33},
    {"64", 64},
    {"  leading spaces", 65},
    {"-dash", 100},
    {"star*and(paren) = x", 7},
    {"chunk edge", 64 * 1024},
    {"large file.bin", 6 * 1024 * 1024 + 13},
};

class Corpus : public ::testing::Test {
  protected:
    void SetUp() override {
        unsigned seed = 1;
        for (const CorpusFile &file : kCorpus)
            write_file(dir / file.name, random_bytes(file.size, seed++));
    }

    // Names as given; rhash would drop a leading "./", so none is used.
    // gostsum prints the engine's own value for the empty file, so its
    // comparisons leave it out.
    std::string names(bool with_empty = true) const {
        std::string list = " --";
        for (const CorpusFile &file : kCorpus)
            if (with_empty || file.size != 0)
                list += " " + quoted(file.name);
        return list;
    }

    ScratchDir dir;
};

TEST_F(Corpus, PlainLinesMatchRhash) {
    const Output expected = run(dir, kRhash + " --gost94" + names());
    ASSERT_EQ(expected.status, 0) << expected.err;
    for (const char *jobs : {"-j 1", "-j 4", ""}) {
        const Output got = run(dir, kGost94sum + " " + jobs + names());
        EXPECT_EQ(got.status, 0) << jobs << got.err;
        EXPECT_EQ(got.out, expected.out) << jobs;
        EXPECT_EQ(got.err, "");
    }
}

TEST_F(Corpus, TagLinesMatchRhashBsd) {
    const Output expected = run(dir, kRhash + " --gost94 --bsd" + names());
    ASSERT_EQ(expected.status, 0) << expected.err;
    const Output got = run(dir, kGost94sum + " --tag" + names());
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
}

TEST_F(Corpus, CryptoProLinesMatchRhash) {
    const struct {
        const char *ours, *rhash;
    } forms[] = {
        {" --cryptopro -j 1", " --gost94-cryptopro"},
        {" --cryptopro", " --gost94-cryptopro"},
        {" --cryptopro --tag", " --gost94-cryptopro --bsd"},
    };
    for (const auto &form : forms) {
        const Output expected = run(dir, kRhash + form.rhash + names());
        ASSERT_EQ(expected.status, 0) << expected.err;
        const Output got = run(dir, kGost94sum + form.ours + names());
        EXPECT_EQ(got.status, 0) << form.ours << got.err;
        EXPECT_EQ(got.out, expected.out) << form.ours;
    }
}

// Byte-reversed digests: the plain lines are gostsum's (CryptoPro by
// default, -t for the test set), byte for byte, standard input included;
// the BSD lines are rhash's with --gost-reverse, and its plain lines with
// two spaces where gostsum has one.
// Each set's options: ours, ours without --reverse, ours under the other
// set, gostsum's and rhash's.
const struct {
    const char *ours, *forward, *other_set, *gostsum, *rhash;
} kReversedSets[] = {
    {" --reverse --cryptopro", " --cryptopro", " --reverse", "",
     " --gost94-cryptopro --gost-reverse"},
    {" --reverse", "", " --reverse --cryptopro", " -t",
     " --gost94 --gost-reverse"},
};

TEST_F(Corpus, ReversedLinesMatchGostsumAndRhash) {
    for (const auto &set : kReversedSets) {
        SCOPED_TRACE(set.ours);
        const Output gostsum = run(dir, kGostsum + set.gostsum + names(false));
        ASSERT_EQ(gostsum.status, 0) << gostsum.err;
        for (const char *jobs : {" -j 1", ""}) {
            const Output got =
                run(dir, kGost94sum + set.ours + jobs + names(false));
            EXPECT_EQ(got.status, 0) << jobs << got.err;
            EXPECT_EQ(got.out, gostsum.out) << jobs;
        }
        const Output stdin_gostsum =
            run(dir, kGostsum + set.gostsum, (dir / "33").string());
        const Output stdin_ours =
            run(dir, kGost94sum + set.ours, (dir / "33").string());
        EXPECT_EQ(stdin_ours.out, stdin_gostsum.out);

        const Output bsd = run(dir, kRhash + set.rhash + " --bsd" + names());
        ASSERT_EQ(bsd.status, 0) << bsd.err;
        EXPECT_EQ(run(dir, kGost94sum + set.ours + " --tag" + names()).out,
                  bsd.out);
        std::string plain = run(dir, kRhash + set.rhash + names()).out;
        for (std::size_t at = 64; at < plain.size();
             at = plain.find('\n', at) + 65)
            plain.erase(at, 1);
        EXPECT_EQ(run(dir, kGost94sum + set.ours + names()).out, plain);
    }
}

// The empty message is the one where gostsum differs: gost94sum prints its
// GOST R 34.11-94 digest reversed, as rhash does, while the engine behind
// gostsum gives a value of its own.
TEST_F(Corpus, ReversedEmptyFileIsTheStandardDigest) {
    for (const auto &set : kReversedSets) {
        SCOPED_TRACE(set.ours);
        const std::string ours = run(dir, kGost94sum + set.ours + " empty").out;
        const std::string rhash = run(dir, kRhash + set.rhash + " empty").out;
        const std::string gostsum =
            run(dir, kGostsum + set.gostsum + " empty").out;
        ASSERT_EQ(ours.size(), 64u + 7u);
        EXPECT_EQ(ours.substr(0, 64), rhash.substr(0, 64));
        EXPECT_NE(ours.substr(0, 64), gostsum.substr(0, 64));
        const std::string forward =
            run(dir, kGost94sum + set.forward + " empty").out;
        for (std::size_t i = 0; i < 32; ++i)
            EXPECT_EQ(ours.substr(2 * i, 2), forward.substr(62 - 2 * i, 2));
    }
}

// -c --reverse reads the lists of gostsum and of rhash --gost-reverse, and
// gostsum reads what gost94sum --reverse writes; without --reverse, or
// under the other set, the same lists fail.
TEST_F(Corpus, CheckReadsReversedLists) {
    for (const auto &set : kReversedSets) {
        const std::string check = std::string(" -c") + set.ours;
        const struct {
            std::string list, check;
            int status;
        } cases[] = {
            {kGostsum + set.gostsum + names(false), check, 0},
            {kRhash + set.rhash + names(), check, 0},
            {kRhash + set.rhash + " --bsd" + names(), check, 0},
            {kGost94sum + set.ours + names(), check, 0},
            {kGostsum + set.gostsum + names(false),
             std::string(" -c") + set.forward, 1},
            {kGostsum + set.gostsum + names(false),
             std::string(" -c") + set.other_set, 1},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.list + " |" + c.check);
            write_file(dir / "SUMS", run(dir, c.list).out);
            const Output got =
                run(dir, kGost94sum + c.check + " --status SUMS");
            EXPECT_EQ(got.status, c.status) << got.err;
        }
        write_file(dir / "SUMS",
                   run(dir, kGost94sum + set.ours + names(false)).out);
        const Output gostsum = run(dir, kGostsum + set.gostsum + " -c SUMS");
        EXPECT_EQ(gostsum.status, 0) << set.ours << gostsum.err;
    }
}

// Lists rhash made: tagged lines say their set, with or without
// --cryptopro; untagged ones are under the set the option names, so a
// CryptoPro list checked as the test set fails.
TEST_F(Corpus, CheckReadsRhashListsOfBothSets) {
    const struct {
        const char *rhash, *check;
        int status;
    } cases[] = {
        {" --gost94-cryptopro --bsd", " -c", 0},
        {" --gost94-cryptopro --bsd", " -c --cryptopro", 0},
        {" --gost94 --bsd", " -c --cryptopro", 0},
        {" --gost94-cryptopro", " -c --cryptopro", 0},
        {" --gost94", " -c", 0},
        {" --gost94-cryptopro", " -c", 1},
        {" --gost94", " -c --cryptopro", 1},
    };
    for (const auto &c : cases) {
        write_file(dir / "SUMS", run(dir, kRhash + c.rhash + names()).out);
        const Output got = run(dir, kGost94sum + c.check + " --status SUMS");
        EXPECT_EQ(got.status, c.status) << c.rhash << " |" << c.check;
    }
    // Both tags in one list.
    write_file(dir / "SUMS",
               run(dir, kRhash + " --gost94 --bsd 33").out +
                   run(dir, kRhash + " --gost94-cryptopro --bsd 33").out);
    const Output got = run(dir, kGost94sum + " -c SUMS");
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, "33: OK\n33: OK\n");
}

TEST_F(Corpus, StandardInputGivesTheFilesDigest) {
    for (const CorpusFile &file : {kCorpus[0], kCorpus[5], kCorpus.back()}) {
        const Output expected =
            run(dir, kRhash + " --gost94 " + quoted(file.name));
        const std::string digest = expected.out.substr(0, 64);
        for (const char *args : {"", " -"}) {
            const Output got =
                run(dir, kGost94sum + args, (dir / file.name).string());
            EXPECT_EQ(got.status, 0);
            EXPECT_EQ(got.out, digest + "  -\n") << file.name;
        }
    }
}

// Every "-" reads standard input to its end in turn: the first gets all of
// it, a later one the empty rest, wherever they stand in the list.
TEST_F(Corpus, RepeatedStandardInputIsReadInOrder) {
    const Output whole = run(dir, kRhash + " --gost94 64");
    const Output empty = run(dir, kRhash + " --gost94 empty");
    const Output got =
        run(dir, kGost94sum + " -j 4 33 - 33 -", (dir / "64").string());
    const Output small = run(dir, kRhash + " --gost94 33");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, small.out + whole.out.substr(0, 64) + "  -\n" +
                           small.out + empty.out.substr(0, 64) + "  -\n");
}

// Many files of many sizes on many threads come out in argument order.
TEST(ManyFiles, ArgumentOrderOnEightThreads) {
    ScratchDir dir;
    std::string args;
    std::mt19937 gen(7);
    for (int i = 0; i < 300; ++i) {
        const std::string name = "f" + std::to_string(i);
        write_file(dir / name, random_bytes(gen() % 20000, i));
        args += " " + name;
    }
    // Listed twice, out of name order, so reordering would show.
    args += args;
    const Output expected = run(dir, kRhash + " --gost94" + args);
    ASSERT_EQ(expected.status, 0);
    const Output got = run(dir, kGost94sum + " -j 8" + args);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, expected.out);
}

// One thread reads many files at once and steps their whole chunks side by
// side: files end at every point of a chunk while others go on, files that
// cannot be read sit among them, and the output stays in argument order,
// under either set; a list whose lines mix the sets' tags checks the same
// way.
TEST(ManyFiles, OneThreadHashesFilesSideBySideInOrder) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "a directory");
    const std::size_t chunk = 64 * 1024;
    const std::size_t sizes[] = {0,         1,         chunk - 1,     chunk,
                                 chunk + 1, 2 * chunk, 3 * chunk + 31};
    std::string args, readable;
    std::mt19937 gen(11);
    for (int i = 0; i < 60; ++i) {
        const std::string name = "f" + std::to_string(i);
        const std::size_t size = i < 21 ? sizes[i % 7] : gen() % (5 * chunk);
        write_file(dir / name, random_bytes(size, 1000 + i));
        args += " " + name;
        readable += " " + name;
        if (i == 17)
            args += " missing";
        if (i == 33)
            args += " 'a directory'";
    }
    // Under either set.
    const struct {
        const char *rhash, *ours;
    } sets[] = {{" --gost94", ""}, {" --gost94-cryptopro", " --cryptopro"}};
    for (const auto &set : sets) {
        const Output expected = run(dir, kRhash + set.rhash + readable);
        ASSERT_EQ(expected.status, 0);
        for (const char *jobs : {" -j 1", " -j 3"}) {
            const Output got = run(dir, kGost94sum + jobs + set.ours + args);
            EXPECT_EQ(got.status, 1) << jobs << set.ours;
            EXPECT_EQ(got.out, expected.out) << jobs << set.ours;
            EXPECT_NE(got.err.find("missing: No such file or directory"),
                      std::string::npos)
                << got.err;
            EXPECT_NE(got.err.find("a directory: Is a directory"),
                      std::string::npos)
                << got.err;
        }
    }
    // A list whose tags alternate between the sets, checked side by side.
    std::string list;
    for (int i = 0; i < 60; ++i)
        list += run(dir,
                    kRhash + sets[i % 2].rhash + " --bsd f" + std::to_string(i))
                    .out;
    write_file(dir / "SUMS", list);
    const Output checked = run(dir, kGost94sum + " -j 1 -c --quiet SUMS");
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out, "");
}

// Under a low descriptor limit, with descriptors the caller left open as
// well, thousands of files on many threads are all read, printed and
// checked: no file fails for want of a descriptor, as none does under
// sha256sum.
TEST(ManyFiles, WithinALowDescriptorLimit) {
    ScratchDir dir;
    std::string args;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "f" + std::to_string(i);
        write_file(dir / name, random_bytes(static_cast<std::size_t>(i % 97),
                                            static_cast<unsigned>(5000 + i)));
        args += " " + name;
    }
    const Output expected = run(dir, kRhash + " --gost94" + args);
    ASSERT_EQ(expected.status, 0);
    write_file(dir / "SUMS", expected.out);
    const char *const limits[] = {
        "ulimit -n 64; ",
        "ulimit -n 20; exec 5<SUMS 6<SUMS 7<SUMS 8<SUMS 9<SUMS; ",
    };
    for (const char *limit : limits) {
        const Output sha = run(dir, limit + kSha256sum + args);
        ASSERT_EQ(sha.status, 0) << limit << sha.err;
        for (const char *jobs : {"", " -j 16", " -j 1"}) {
            SCOPED_TRACE(std::string(limit) + jobs);
            // Thousands of lines: the first of standard error tells enough.
            const Output got = run(dir, limit + kGost94sum + jobs + args);
            EXPECT_EQ(got.status, sha.status);
            EXPECT_TRUE(got.out == expected.out);
            EXPECT_EQ(got.err.substr(0, got.err.find('\n')), "");
            const Output checked =
                run(dir, limit + kGost94sum + jobs + " -c --quiet SUMS");
            EXPECT_EQ(checked.status, 0);
            EXPECT_EQ(checked.out.substr(0, checked.out.find('\n')), "");
            EXPECT_EQ(checked.err.substr(0, checked.err.find('\n')), "");
        }
    }
}

// Reading many large files at once on one thread stays bounded too: 40 MiB
// of files take no more memory than 20 small ones, beyond a few MiB (the
// run's own peak differs by build, sanitizers included).
TEST(ManyFiles, OneThreadOnLargeFilesStaysBounded) {
    ScratchDir dir;
    std::string small, large;
    for (int i = 0; i < 20; ++i) {
        const std::string name = std::to_string(i);
        write_file(dir / ("small" + name), random_bytes(1000 + i, 2000 + i));
        write_file(dir / ("big" + name),
                   random_bytes((2 << 20) + 7 * i, 3000 + i));
        small += " small" + name;
        large += " big" + name;
    }
    const Output expected = run(dir, kRhash + " --gost94" + large);
    const Output got = run(dir, kGost94sum + " -j 1" + large);
    const Output baseline = run(dir, kGost94sum + " -j 1" + small);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(baseline.status, 0);
    EXPECT_EQ(got.out, expected.out);
    EXPECT_LT(got.max_rss_kib, baseline.max_rss_kib + 8 * 1024);
}

// Memory stays bounded: a 48 MiB stream passes through in chunks.
TEST(LargeInput, MemoryStaysBounded) {
    ScratchDir dir;
    const Output got =
        run(dir, "head -c 50331648 /dev/zero | " + kGost94sum + " -j 1");
    const Output expected =
        run(dir, "head -c 50331648 /dev/zero | " + kRhash + " --gost94 -");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out.substr(0, 64), expected.out.substr(0, 64));
    EXPECT_LT(got.max_rss_kib, 16 * 1024);
}

} // namespace
} // namespace gost94sum_test
