// Split points for feeding data to the library in pieces: up to five raw
// values read from the fuzz input, mapped onto the data once its length is
// known.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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

} // namespace velmoran_fuzz
