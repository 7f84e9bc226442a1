// The closed forms of psi^12, psi, psi^61 and psi^74 against psi applied step
// by step: on every unit vector (which pins down each XOR exactly) and on
// random values with garbage in the unused upper bits of the halves.
#include <gtest/gtest.h>

#include <string>

#include "core/table_rounds.hpp"
#include "core/psi.hpp"
#include "test_util.hpp"

namespace {

using velmoran::internal::Halves;

template <velmoran::internal::HalfMap M>
void closed_form(const uint32_t in[8], uint32_t out[8]) {
    Halves w, r;
    velmoran::internal::to_halves(in, w);
    velmoran::internal::apply_map<M>(w, r);
    velmoran::internal::from_halves(r, out);
}

void step_by_step(const uint32_t in[8], uint32_t out[8], int n) {
    for (int i = 0; i < 8; ++i)
        out[i] = in[i];
    for (int i = 0; i < n; ++i)
        velmoran::internal::psi_step(out);
}

struct Power {
    int n;
    void (*closed)(const uint32_t *, uint32_t *);
};

const Power kPowers[] = {
    {12, closed_form<velmoran::internal::psi_power(12)>},
    {1, closed_form<velmoran::internal::psi_power(1)>},
    {61, closed_form<velmoran::internal::psi_power(61)>},
    {74, closed_form<velmoran::internal::psi_power(74)>},
};

void expect_same(const Power &p, const uint32_t in[8], const char *what) {
    uint32_t want[8], got[8];
    step_by_step(in, want, p.n);
    p.closed(in, got);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(got[i], want[i])
            << "psi^" << p.n << " " << what << " word " << i;
}

TEST(Psi, ClosedFormsMatchStepByStepOnEveryUnitVector) {
    for (const Power &p : kPowers)
        for (int bit = 0; bit < 256; ++bit) {
            uint32_t in[8] = {};
            in[bit / 32] = 1u << (bit % 32);
            expect_same(p, in, ("bit " + std::to_string(bit)).c_str());
        }
}

TEST(Psi, ClosedFormsMatchStepByStepOnRandomValues) {
    velmoran_test::Bytes rnd(500);
    for (const Power &p : kPowers)
        for (int trial = 0; trial < 200; ++trial) {
            const auto bytes = rnd(32);
            uint32_t in[8];
            for (int i = 0; i < 8; ++i)
                in[i] = velmoran::internal::load32(bytes.data() + 4 * i);
            expect_same(p, in, "random");
        }
}

} // namespace
