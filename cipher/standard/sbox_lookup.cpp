// The sets by OID or identifier, by index, and their names.
#include <cstdint>

#include "sbox/set.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

namespace {

bool same(const char *a, const char *b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// The index of s among the sets (NULL: the built-in one), or -1 for a
// pointer that is not one of them.
int index_of(const velmoran_sbox *s) {
    if (s == nullptr)
        return 0;
    const auto at = reinterpret_cast<std::uintptr_t>(s);
    const auto first = reinterpret_cast<std::uintptr_t>(&kSboxSets[0]);
    if (at < first || (at - first) % sizeof(Sbox) != 0 ||
        (at - first) / sizeof(Sbox) >= std::uintptr_t(kSboxSetCount))
        return -1;
    return static_cast<int>((at - first) / sizeof(Sbox));
}

} // namespace

static_assert(kSboxSetCount == VELMORAN_SBOX_COUNT);

extern "C" const velmoran_sbox *velmoran_sbox_find(const char *name) {
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < kSboxSetCount; ++i)
        if (same(name, kSboxSetRows[i].oid) || same(name, kSboxSetRows[i].name))
            return &kSboxSets[i];
    return nullptr;
}

extern "C" const velmoran_sbox *velmoran_sbox_at(size_t i) {
    return i < std::size_t(kSboxSetCount) ? &kSboxSets[i] : nullptr;
}

extern "C" const char *velmoran_sbox_oid(const velmoran_sbox *s) {
    const int i = index_of(s);
    return i < 0 ? nullptr : kSboxSetRows[i].oid;
}

extern "C" const char *velmoran_sbox_name(const velmoran_sbox *s) {
    const int i = index_of(s);
    return i < 0 ? nullptr : kSboxSetRows[i].name;
}
