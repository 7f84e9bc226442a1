// Split points for feeding data to the library in pieces: up to five raw
// values read from the fuzz input, mapped onto the data once its length is
// known.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.hpp"
#include "fuzz_input.hpp"

namespace velmoran_fuzz {

inline std::vector<uint32_t> split_values(FuzzInput &input) {
    std::vector<uint32_t> values(input.byte() % 6);
    for (auto &v : values)
        v = input.below(65536);
    return values;
}

// Ascending split points inside [0, size] on multiples of unit, the ends
// included, so that empty calls happen too.
inline std::vector<std::size_t>
split_points(const std::vector<uint32_t> &values, std::size_t size,
             std::size_t unit = 1) {
    std::vector<std::size_t> points{0, size};
    for (uint32_t v : values)
        points.push_back(v % (size / unit + 1) * unit);
    std::sort(points.begin(), points.end());
    return points;
}

// One call f(c, in, out, n) per piece of in between the split points, each
// piece in a buffer of its own size, in place when `in_place`; the pieces'
// results put together.
template <class Context, class Call>
std::vector<unsigned char>
run_pieces(Context &c, Call f, const std::vector<unsigned char> &in,
           const std::vector<std::size_t> &points, bool in_place) {
    using Buf = std::vector<unsigned char>;
    Buf out(in.size());
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::size_t from = points[i], n = points[i + 1] - from;
        Buf piece(in.begin() + static_cast<std::ptrdiff_t>(from),
                  in.begin() + static_cast<std::ptrdiff_t>(from + n));
        Buf result(n);
        FUZZ_CHECK(f(&c, piece.data(), in_place ? piece.data() : result.data(),
                     n) == 0);
        const Buf &got = in_place ? piece : result;
        std::copy(got.begin(), got.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(from));
    }
    return out;
}

} // namespace velmoran_fuzz
