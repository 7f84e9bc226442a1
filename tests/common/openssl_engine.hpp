// The OpenSSL GOST engine as the tests' oracle, driven through the openssl
// command (VELMORAN_OPENSSL) in a scratch folder of the fixture's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmoran_test {

class EngineOracle : public ::testing::Test {
  protected:
    using Buf = std::vector<unsigned char>;

    void SetUp() override {
        char dir[] = "/tmp/velmoran-engine-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
    }
    void TearDown() override {
        for (const char *f : {"/in", "/out"})
            std::remove((dir_ + f).c_str());
        rmdir(dir_.c_str());
    }

    // Runs `openssl <args>` on the message; returns what it wrote to its
    // output file (enc) or to standard output (dgst).
    Buf run(const std::string &args, const Buf &message, bool to_file) {
        const std::string in = dir_ + "/in", out = dir_ + "/out";
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char *>(message.data()),
                   static_cast<std::streamsize>(message.size()));
        const std::string cmd =
            std::string(VELMORAN_OPENSSL) + " " + args +
            (to_file ? " -in " + in + " -out " + out : " " + in + " > " + out) +
            " 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream f(out, std::ios::binary);
        return Buf(std::istreambuf_iterator<char>(f), {});
    }

    // The hexadecimal MAC of a dgst line "NAME(<file>)= <hex>".
    static std::string mac_of(const Buf &text) {
        const std::string line(text.begin(), text.end());
        const std::size_t at = line.find("= ");
        return at == std::string::npos ? line : line.substr(at + 2, 16);
    }

    std::string dir_;
};

} // namespace velmoran_test
