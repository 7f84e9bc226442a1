// Small helpers shared by the tests of the library and its kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmoran_test {

inline std::string hex(const unsigned char *p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string hex(const std::vector<unsigned char> &v) {
    return hex(v.data(), v.size());
}

// Bytes from lower-case hexadecimal text of even length.
inline std::vector<unsigned char> from_hex(std::string_view text) {
    const auto nibble = [](char c) {
        return static_cast<unsigned char>(c <= '9' ? c - '0' : c - 'a' + 10);
    };
    std::vector<unsigned char> v(text.size() / 2);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<unsigned char>(nibble(text[2 * i]) << 4 |
                                          nibble(text[2 * i + 1]));
    return v;
}

// The bytes of an object, to see whether a call changed it.
template <typename T> std::vector<unsigned char> bytes_of(const T &v) {
    const auto *p = reinterpret_cast<const unsigned char *>(&v);
    return std::vector<unsigned char>(p, p + sizeof v);
}

// Deterministic bytes: every test run draws the same inputs.
class Bytes {
  public:
    explicit Bytes(uint32_t seed) : gen_(seed) {}
    std::vector<unsigned char> operator()(std::size_t n) {
        std::vector<unsigned char> v(n);
        for (auto &b : v)
            b = static_cast<unsigned char>(gen_());
        return v;
    }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(gen_() % n); }

  private:
    std::mt19937 gen_;
};

} // namespace velmoran_test
