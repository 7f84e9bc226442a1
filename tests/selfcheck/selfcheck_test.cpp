// Runs the real TEST program, clean and with one decryption spoiled by a
// preloaded shim, and checks its two streams byte for byte and its status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Outcome {
    std::string out, err;
    int status = -1;
};

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs TEST with standard output into `output`, or into a scratch file
// whose bytes are returned.
Outcome run_test(const std::string &fault, std::vector<std::string> args = {},
                 const std::string &output = "") {
    const std::string dir = ::testing::TempDir();
    const std::string out =
        output.empty() ? dir + "selfcheck.out." + std::to_string(getpid())
                       : output;
    const std::string err = dir + "selfcheck.err." + std::to_string(getpid());
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    if (!fault.empty()) {
        env.push_back("LD_PRELOAD=" SHIM_PATH);
        env.push_back("VELMORAN_FAULT=" + fault);
    }
    std::vector<char *> envp, argv{const_cast<char *>(TEST_PATH)};
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid;
    Outcome r;
    EXPECT_EQ(
        posix_spawn(&pid, TEST_PATH, &fa, nullptr, argv.data(), envp.data()),
        0);
    int st = 0;
    waitpid(pid, &st, 0);
    posix_spawn_file_actions_destroy(&fa);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = slurp(err);
    if (output.empty()) {
        r.out = slurp(out);
        std::remove(out.c_str());
    }
    std::remove(err.c_str());
    return r;
}

std::string progress_through(int last) {
    std::string s = "GOST 21847-89 testing.\n";
    char item[16];
    for (int r = 0; r <= last; ++r) {
        std::snprintf(item, sizeof item, "%3d\r", r);
        s += item;
    }
    return s;
}

TEST(SelfCheck, CleanRunPrintsEveryRoundAndOk) {
    for (const auto &args : {std::vector<std::string>{},
                             std::vector<std::string>{"--help", "x", "-v"}}) {
        const Outcome r = run_test("", args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, progress_through(999) + "\nOk.\n");
        EXPECT_EQ(r.err, "");
    }
}

// Output that cannot be written fails the run, with a word on standard
// error; the output itself is as in a clean run.
TEST(SelfCheck, UnwritableOutputFails) {
    const Outcome r = run_test("", {}, "/dev/full");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "TEST: write error on standard output\n");
}

TEST(SelfCheck, FirstSpoiledByteStopsTheRun) {
    struct Case {
        const char *fault;
        int round;
        const char *message;
    };
    const Case cases[] = {
        {"cbcdecrypt:5:17", 5, "\n5: Error in CBC mode at 17\n"},
        {"cbcdecrypt:5:30,17,39", 5, "\n5: Error in CBC mode at 17\n"},
        {"blockdecrypt:0:7", 0, "\n0: Error in ECB mode at 7\n"},
        {"cfbdecrypt:12:0", 12, "\n12: Error in CFB mode at 0\n"},
        {"ofbdecrypt:999:39", 999, "\n999: Error in OFB mode at 39\n"},
    };
    for (const Case &c : cases) {
        const Outcome r = run_test(c.fault);
        EXPECT_EQ(r.status, 1) << c.fault;
        EXPECT_EQ(r.out, progress_through(c.round)) << c.fault;
        EXPECT_EQ(r.err, c.message) << c.fault;
    }
}

TEST(SelfCheck, EcbComparesOnlyTheFirstEightBytes) {
    // Bytes 8 and up of an ECB output are never looked at.
    const Outcome r = run_test("blockdecrypt:3:8,20,39");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

} // namespace
