// The sets by OID or identifier.
#include "sbox/set.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

namespace {

bool same(const char *a, const char *b) {
    for (; *a != 0 && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

} // namespace

extern "C" const velmoran_sbox *velmoran_sbox_find(const char *name) {
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < kSboxSetCount; ++i)
        if (same(name, kSboxSetRows[i].oid) || same(name, kSboxSetRows[i].name))
            return &kSboxSets[i];
    return nullptr;
}
