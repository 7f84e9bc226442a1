// Live hash94 and HMAC contexts as bytes of a fixed layout, and back. The
// layout is the library's own, independent of the context's: a tag and a
// version, then every field as bytes, words little-endian, so that restore
// can check each one and never takes a pointer from the caller.
#include "standard/contexts.hpp"

using namespace velmoran::internal;

namespace {

constexpr unsigned char kHashTag[4] = {'V', '9', '4', 'S'};
constexpr unsigned char kHmacTag[4] = {'V', '9', 'H', 'S'};
constexpr unsigned char kVersion = 1;
constexpr std::size_t kHashBytes = VELMORAN_HASH94_STATE_BYTES;
constexpr std::size_t kHmacBytes = VELMORAN_HMAC94_STATE_BYTES;
static_assert(kHashBytes == 8 + 3 * 32 + 32);

bool live(const Hash94State &h) {
    return h.magic == Hash94State::kMagic && h.pendingcount < 32;
}

void save_hash(const Hash94State &h, unsigned char *out) {
    copy_bytes(out, kHashTag, 4);
    out[4] = kVersion;
    out[5] = static_cast<unsigned char>(h.set - &kSboxSets[0]);
    out[6] = static_cast<unsigned char>(h.public_data != 0);
    out[7] = static_cast<unsigned char>(h.pendingcount);
    for (int i = 0; i < 8; ++i) {
        store32(out + 8 + 4 * i, h.chain[i]);
        store32(out + 40 + 4 * i, h.checksum[i]);
        store32(out + 72 + 4 * i, h.bitcount[i]);
    }
    // The pending bytes, and zeros past them: the context may still hold
    // bytes of an earlier block there, which are no part of the state.
    copy_bytes(out + 104, h.pending, h.pendingcount);
    for (uint32_t i = h.pendingcount; i < 32; ++i)
        out[104 + i] = 0;
}

// False for bytes save_hash could not have written: another tag or
// version, a set or kind that does not exist, a pending count above 31,
// or pending bytes past the count that are not zero.
bool restore_hash(Hash94State &h, const unsigned char *in) {
    if (__builtin_memcmp(in, kHashTag, 4) != 0 || in[4] != kVersion ||
        in[5] >= kSboxSetCount || in[6] > 1 || in[7] > 31)
        return false;
    for (int i = in[7]; i < 32; ++i)
        if (in[104 + i] != 0)
            return false;
    h = Hash94State{};
    h.magic = Hash94State::kMagic;
    h.set = &kSboxSets[in[5]];
    h.public_data = in[6];
    h.pendingcount = in[7];
    for (int i = 0; i < 8; ++i) {
        h.chain[i] = load32(in + 8 + 4 * i);
        h.checksum[i] = load32(in + 40 + 4 * i);
        h.bitcount[i] = load32(in + 72 + 4 * i);
    }
    copy_bytes(h.pending, in + 104, 32);
    return true;
}

} // namespace

extern "C" int velmoran_hash94_save(const velmoran_hash94 *h, void *state,
                                    size_t len) {
    Local<Hash94State> st;
    if (!load_state(h, st.s) || !live(st.s) || state == nullptr ||
        len < kHashBytes)
        return -1;
    save_hash(st.s, static_cast<unsigned char *>(state));
    return 0;
}

extern "C" int velmoran_hash94_restore(velmoran_hash94 *h, const void *state,
                                       size_t len) {
    Local<Hash94State> st;
    if (h == nullptr || state == nullptr || len < kHashBytes ||
        !restore_hash(st.s, static_cast<const unsigned char *>(state)))
        return -1;
    start_state(h, st.s);
    return 0;
}

extern "C" int velmoran_hmac94_save(const velmoran_hmac94 *m, void *state,
                                    size_t len) {
    Local<Hmac94State> st;
    if (!load_state(m, st.s) || !live(st.s.inner) || !live(st.s.outer) ||
        state == nullptr || len < kHmacBytes)
        return -1;
    auto *out = static_cast<unsigned char *>(state);
    copy_bytes(out, kHmacTag, 4);
    out[4] = kVersion;
    out[5] = out[6] = out[7] = 0;
    save_hash(st.s.inner, out + 8);
    save_hash(st.s.outer, out + 8 + kHashBytes);
    return 0;
}

extern "C" int velmoran_hmac94_restore(velmoran_hmac94 *m, const void *state,
                                       size_t len) {
    const auto *in = static_cast<const unsigned char *>(state);
    Local<Hmac94State> st;
    if (m == nullptr || in == nullptr || len < kHmacBytes ||
        __builtin_memcmp(in, kHmacTag, 4) != 0 || in[4] != kVersion ||
        in[5] != 0 || in[6] != 0 || in[7] != 0)
        return -1;
    st.s = Hmac94State{};
    st.s.magic = Hmac94State::kMagic;
    // Both halves under one set, and neither for public data: an HMAC
    // context is never made otherwise.
    if (!restore_hash(st.s.inner, in + 8) ||
        !restore_hash(st.s.outer, in + 8 + kHashBytes) ||
        st.s.inner.set != st.s.outer.set || st.s.inner.public_data != 0 ||
        st.s.outer.public_data != 0)
        return -1;
    start_state(m, st.s);
    return 0;
}
