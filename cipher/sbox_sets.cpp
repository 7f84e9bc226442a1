// The standard S-box sets as the kernels take them, with their byte tables,
// circuit indices and packed rows computed at compile time.
#include "gost_core.hpp"
#include "sbox_set.hpp"

namespace velmoran {

namespace {

template <int I>
constexpr ExpandedTables kTables = expand(kSboxSetRows[I].rows);
template <int I>
constexpr SlicedCircuit kCircuit = sliced_circuit(kSboxSetRows[I].rows);
template <int I> constexpr PackedRows kPacked = pack(kSboxSetRows[I].rows);

template <int I> constexpr Sbox set() {
    if constexpr (I == 0)
        return {sbox_rows, expanded, kCircuit<0>.g, kPacked<0>.r};
    else
        return {kSboxSetRows[I].rows, kTables<I>.t, kCircuit<I>.g,
                kPacked<I>.r};
}

} // namespace

constinit const Sbox kSboxSets[kSboxSetCount] = {
    set<0>(), set<1>(), set<2>(), set<3>(),
    set<4>(), set<5>(), set<6>(), set<7>(),
};

} // namespace velmoran
