// Runs commands in a scratch directory and captures what they print.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gost94sum_test {

// Each command runs in a forked /bin/sh whose standard streams are redirected to files, and run()
// returns what it left there as an Output. The capture files sit beside the ScratchDir and take
// its name, so a command listing its directory does not meet them, but two runs at once on one
// ScratchDir would overwrite each other's. Tests fill the directory with write_file() and pass
// unusual names through quoted().
struct Output {
    std::string out;
    std::string err;
    int status = -1; // exit status, or -1 if the command did not exit
    // Covers the shell and the children it waited for, as the largest single process and not their
    // sum.
    long max_rss_kib = 0;
};

inline std::string read_file(const std::filesystem::path &path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void write_file(const std::filesystem::path &path,
                       const std::string &bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a later command reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory per test, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gost94sum-XXXXXX")
                .string();
        // mkdtemp replaces the X's in place, hence the writable string.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

// Runs `command` with /bin/sh in `dir`, standard input from `input_file`
// (or /dev/null), and collects its output, exit status and peak memory.
inline Output run(const ScratchDir &dir, const std::string &command,
                  const std::string &input_file = "/dev/null") {
    const auto out_path =
        dir.path().parent_path() / (dir.path().filename().string() + ".out");
    const auto err_path =
        dir.path().parent_path() / (dir.path().filename().string() + ".err");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The directory changes first, so a relative input_file is looked up inside it.
        if (::chdir(dir.path().c_str()) != 0 ||
            !std::freopen(input_file.c_str(), "rb", stdin) ||
            !std::freopen(out_path.c_str(), "wb", stdout) ||
            !std::freopen(err_path.c_str(), "wb", stderr))
            ::_exit(127);
        ::execl("/bin/sh", "sh", "-c", command.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    Output result;
    int wait_status = 0;
    rusage usage{};
    // A failed fork or a shell killed by a signal leaves status at -1.
    if (pid > 0 && ::wait4(pid, &wait_status, 0, &usage) == pid &&
        WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    result.max_rss_kib = usage.ru_maxrss;
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    std::filesystem::remove(out_path);
    std::filesystem::remove(err_path);
    return result;
}

// Single-quoted for /bin/sh, whatever the name holds.
inline std::string quoted(const std::string &word) {
    std::string q = "'";
    for (char c : word) {
        // For example, a'b becomes 'a'\''b'.
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

inline const std::string kGost94sum = GOST94SUM;
inline const std::string kRhash = RHASH;
inline const std::string kSha256sum = SHA256SUM;
inline const std::string kGostsum = GOSTSUM;

} // namespace gost94sum_test
