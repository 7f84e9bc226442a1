// GOST R 34.11-94 under a chosen S-box set. Whole blocks go straight from
// the caller's buffer to the hash kernel; at most 31 bytes wait in the
// context for the next call.
#include "core/hash_sums.hpp"
#include "modes/hash_absorb.hpp"
#include "standard/contexts.hpp"
#include "standard/hash94_state.hpp"

using namespace velmoran::internal;

namespace {

// Serves both init calls, which differ only in public_data. The state is built in a local and
// written out when complete, so a null h, the one error checked here, leaves nothing half set up.
// A null s is accepted and selects the built-in set.
int start(velmoran_hash94 *h, const velmoran_sbox *s, bool public_data) {
    if (h == nullptr)
        return -1;
    Local<Hash94State> st;
    hash94_start(st.s, s, public_data);
    start_state(h, st.s);
    return 0;
}

} // namespace

void velmoran::internal::hash94_start(Hash94State &h, const velmoran_sbox *s,
                                      bool public_data) {
    h = Hash94State{};
    h.magic = Hash94State::kMagic;
    h.public_data = public_data;
    // Keeps the set's address, not a copy of its contents, so a caller's own set has to stay in
    // place and unchanged for as long as the context is in use.
    h.set = &set_or_builtin(s);
}

void velmoran::internal::hash94_update(Hash94State &h, const unsigned char *src,
                                       std::size_t len) {
    // Returns before src is used, since the public call lets a null pointer through when len is 0.
    if (len == 0)
        return;
    const HashKernel &steps =
        h.public_data != 0 ? public_hash_kernel(*h.set) : hash_kernel(*h.set);
    // Counts all len bytes once, as they arrive. Bytes that wait in pending are not counted again
    // when their block is absorbed, and the zeros hash94_finish adds are not counted at all.
    add_bit_count(h.bitcount, len);
    uint32_t have = h.pendingcount;
    if (have > 0) {
        // Tops up the waiting block first. With have = 20 and len = 50, take is 12, which
        // completes it; of the 38 bytes left, 32 are absorbed straight from src and 6 go to
        // pending.
        const std::size_t take = len < 32 - have ? len : 32 - have;
        copy_bytes(h.pending + have, src, take);
        have += static_cast<uint32_t>(take);
        src += take;
        len -= take;
        // Still short of a block, so it must stop here: the tail copy below starts at pending[0]
        // and would overwrite the bytes already waiting.
        if (have < 32) {
            h.pendingcount = have;
            return;
        }
        absorb_blocks(*h.set, steps, h.checksum, h.chain, h.pending, 1);
    }
    absorb_blocks(*h.set, steps, h.checksum, h.chain, src, len / 32);
    src += len / 32 * 32;
    len %= 32;
    copy_bytes(h.pending, src, len);
    h.pendingcount = static_cast<uint32_t>(len);
}

// Pads only a partial block. An empty message, or one of exactly 32 or 64 bytes, has nothing
// pending and goes straight to the length and checksum step.
void velmoran::internal::hash94_finish(Hash94State &h, unsigned char *digest) {
    if (h.pendingcount > 0) {
        // The tail may still hold bytes of an earlier block, so it is cleared before the block is
        // absorbed.
        for (uint32_t i = h.pendingcount; i < 32; ++i)
            h.pending[i] = 0;
        const HashKernel &steps = h.public_data != 0
                                      ? public_hash_kernel(*h.set)
                                      : hash_kernel(*h.set);
        absorb_blocks(*h.set, steps, h.checksum, h.chain, h.pending, 1);
    }
    // Has to follow the padded block, because the checksum passed in must already include it.
    hash_length_and_checksum(*h.set, h.chain, h.bitcount, h.checksum);
    for (int i = 0; i < 8; ++i)
        store32(digest + 4 * i, h.chain[i]);
}

extern "C" int velmoran_hash94_init(velmoran_hash94 *h,
                                    const velmoran_sbox *s) {
    return start(h, s, false);
}

extern "C" int velmoran_hash94_init_public(velmoran_hash94 *h,
                                           const velmoran_sbox *s) {
    return start(h, s, true);
}

extern "C" int velmoran_hash94_update(velmoran_hash94 *h, const void *data,
                                      size_t len) {
    Local<Hash94State> st;
    // hash94_update computes 32 - have and writes at pending + have, so a count above 31 would
    // wrap the first and overrun the second.
    if (!load_state(h, st.s) || st.s.pendingcount > 31 ||
        (len > 0 && data == nullptr))
        return -1;
    hash94_update(st.s, static_cast<const unsigned char *>(data), len);
    store_state(h, st.s);
    return 0;
}

extern "C" int velmoran_hash94_final(velmoran_hash94 *h, void *digest32) {
    Local<Hash94State> st;
    if (!load_state(h, st.s) || st.s.pendingcount > 31 || digest32 == nullptr)
        return -1;
    hash94_finish(st.s, static_cast<unsigned char *>(digest32));
    // Reached only on success: after a call refused for a null digest32 the context is still live,
    // and final can be called again.
    wipe(h, sizeof *h);
    return 0;
}

extern "C" int velmoran_hash94_clear(velmoran_hash94 *h) {
    return clear_context(h);
}
