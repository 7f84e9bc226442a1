// Reads a fuzz input as a sequence of choices and byte strings. Once the
// input is used up every choice is 0 and every string is zero bytes, so any
// input, the empty one included, decodes to a complete test case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmoran_fuzz {

class FuzzInput {
  public:
    FuzzInput(const uint8_t *data, std::size_t size) : p_(data), n_(size) {}

    uint8_t byte() {
        if (n_ == 0)
            return 0;
        --n_;
        return *p_++;
    }

    // A number below `bound` (at most 65536) from one or two bytes.
    uint32_t below(uint32_t bound) {
        uint32_t v = byte();
        if (bound > 256)
            v = v << 8 | byte();
        return bound == 0 ? 0 : v % bound;
    }

    std::vector<uint8_t> bytes(std::size_t count) {
        std::vector<uint8_t> v(count, 0);
        for (std::size_t i = 0; i < count && n_ > 0; ++i)
            v[i] = byte();
        return v;
    }

    std::vector<uint8_t> rest() { return bytes(n_); }

  private:
    const uint8_t *p_;
    std::size_t n_;
};

} // namespace velmoran_fuzz
