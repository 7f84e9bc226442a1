// The standard S-box sets as the kernels take them, with their byte tables,
// circuit indices, packed rows and word tables (rotated and wide) computed at
// compile time.
#include "sbox/builtin_tables.hpp"
#include "sbox/derived_tables.hpp"
#include "sbox/set.hpp"

namespace velmoran::internal {

namespace {

template <int I>
constexpr ExpandedTables kTables = expand(kSboxSetRows[I].rows);
template <int I>
constexpr SlicedCircuit kCircuit = sliced_circuit(kSboxSetRows[I].rows);
template <int I> constexpr PackedRows kPacked = pack(kSboxSetRows[I].rows);

// 64-byte aligned, so each table starts on a cache line.
template <int I>
alignas(64) constexpr RotatedTables kRotated = rotate(kTables<I>);

template <int I>
alignas(64) constexpr WideTables kWide = widen(kSboxSetRows[I].rows);

template <int I> constexpr Sbox set() {
    if constexpr (I == 0)
        return {sbox_rows,    expanded,      kCircuit<0>.g,
                kPacked<0>.r, kRotated<0>.t, kWide<0>.t};
    else
        return {kSboxSetRows[I].rows, kTables<I>.t,  kCircuit<I>.g,
                kPacked<I>.r,         kRotated<I>.t, kWide<I>.t};
}

} // namespace

constinit const Sbox kSboxSets[kSboxSetCount] = {
    set<0>(), set<1>(), set<2>(), set<3>(),
    set<4>(), set<5>(), set<6>(), set<7>(),
};

} // namespace velmoran::internal
