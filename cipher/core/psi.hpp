// The hash's mixing psi on 256 bits seen as sixteen 16-bit halves
// w0..w15 (w0 the low half of word 0): w0..w15 become w1..w15,
// w0^w1^w2^w3^w12^w15. psi is linear, so psi^n maps each output half to one
// fixed XOR of input halves; those XORs are worked out here at compile time
// and the step function evaluates psi^12, psi and psi^61 that way instead
// of applying psi 74 times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace velmoran::internal {

// One step of psi on eight words, as the standard defines it.
inline void psi_step(uint32_t y[8]) {
    const uint32_t x =
        (y[0] ^ (y[0] >> 16) ^ y[1] ^ (y[1] >> 16) ^ y[6] ^ (y[7] >> 16)) &
        0xffffu;
    for (int k = 0; k < 7; ++k)
        y[k] = (y[k] >> 16) | (y[k + 1] << 16);
    y[7] = (y[7] >> 16) | (x << 16);
}

// A linear map on halves: output half i is the XOR of the input halves
// whose bits are set in rows[i].
struct HalfMap {
    uint16_t rows[16];
};

constexpr HalfMap psi_power(int n) {
    HalfMap m{};
    for (int i = 0; i < 16; ++i)
        m.rows[i] = static_cast<uint16_t>(1u << i);
    for (; n > 0; --n) {
        const auto fed =
            static_cast<uint16_t>(m.rows[0] ^ m.rows[1] ^ m.rows[2] ^
                                  m.rows[3] ^ m.rows[12] ^ m.rows[15]);
        for (int i = 0; i < 15; ++i)
            m.rows[i] = m.rows[i + 1];
        m.rows[15] = fed;
    }
    return m;
}

// Halves are held one per uint32_t; only the low 16 bits count. The bits
// above are whatever XOR leaves there and are dropped on packing, which
// saves masking every half on the way in.
using Halves = uint32_t[16];

inline void to_halves(const uint32_t y[8], Halves &w) {
    for (int k = 0; k < 8; ++k) {
        w[2 * k] = y[k];
        w[2 * k + 1] = y[k] >> 16;
    }
}

inline void from_halves(const Halves &w, uint32_t y[8]) {
    for (int k = 0; k < 8; ++k)
        y[k] = (w[2 * k] & 0xffffu) | w[2 * k + 1] << 16;
}

namespace detail {
template <uint16_t Row, std::size_t... J>
inline uint32_t xor_of_row(const Halves &in, std::index_sequence<J...>) {
    return (((Row >> J) & 1u ? in[J] : 0u) ^ ...);
}

template <HalfMap M, std::size_t... I>
inline void apply_rows(const Halves &in, Halves &out,
                       std::index_sequence<I...>) {
    ((out[I] = xor_of_row<M.rows[I]>(in, std::make_index_sequence<16>{})), ...);
}
} // namespace detail

// out = M(in); out must not be in.
template <HalfMap M> inline void apply_map(const Halves &in, Halves &out) {
    detail::apply_rows<M>(in, out, std::make_index_sequence<16>{});
}

} // namespace velmoran::internal
