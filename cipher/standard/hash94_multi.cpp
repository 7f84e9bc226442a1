// Several hash94 contexts updated at once. Each context's own update tops
// up its pending block and, after the side-by-side part, takes the blocks
// and bytes the others lack; the whole blocks that every context of a set
// has go into each checksum in 64-bit columns, and their chains step side
// by side in the multi-buffer kernel, when enough contexts share the set
// for the kernel to pay.
#include "core/hash_sums.hpp"
#include "kernels/multi_hash.hpp"
#include "standard/contexts.hpp"
#include "standard/hash94_multi.hpp"
#include "standard/hash94_state.hpp"

using namespace velmoran::internal;

static_assert(VELMORAN_HASH94_MULTI_MAX == kMultiMessages);

namespace {

struct Lane {
    Hash94State *state;
    const unsigned char *src;
    std::size_t left;
};

// The lanes under one set: their common whole blocks through the
// multi-buffer kernel, then the rest through each context's own update.
void update_side_by_side(const MultiHashKernel &kernel, Lane *lanes,
                         std::size_t count) {
    const Sbox &set = *lanes[0].state->set;
    std::size_t common = SIZE_MAX;
    for (std::size_t i = 0; i < count; ++i) {
        Lane &l = lanes[i];
        const uint32_t have = l.state->pendingcount;
        const std::size_t head = have == 0            ? 0
                                 : l.left < 32 - have ? l.left
                                                      : 32 - have;
        hash94_update(*l.state, l.src, head);
        l.src += head;
        l.left -= head;
        const std::size_t whole = l.state->pendingcount == 0 ? l.left / 32 : 0;
        common = whole < common ? whole : common;
    }
    if (common > 0) {
        uint32_t chains[kMultiMessages][8];
        const unsigned char *blocks[kMultiMessages] = {};
        for (std::size_t i = 0; i < count; ++i) {
            Hash94State &h = *lanes[i].state;
            add_blocks_to_checksum(h.checksum, lanes[i].src, common);
            add_bit_count(h.bitcount, 32 * uint64_t(common));
            for (int k = 0; k < 8; ++k)
                chains[i][k] = h.chain[k];
            blocks[i] = lanes[i].src;
        }
        kernel.fn(set, chains, blocks, count, common);
        for (std::size_t i = 0; i < count; ++i) {
            for (int k = 0; k < 8; ++k)
                lanes[i].state->chain[k] = chains[i][k];
            lanes[i].src += 32 * common;
            lanes[i].left -= 32 * common;
        }
        wipe(chains, sizeof chains);
    }
    for (std::size_t i = 0; i < count; ++i)
        hash94_update(*lanes[i].state, lanes[i].src, lanes[i].left);
}

} // namespace

int velmoran::internal::hash94_multi_update(velmoran_hash94 *const *h,
                                            const void *const *data,
                                            std::size_t count, std::size_t len,
                                            const MultiHashKernel *kernel) {
    if (count == 0)
        return 0;
    if (h == nullptr || data == nullptr || count > kMultiMessages)
        return -1;
    Local<Hash94State> states[kMultiMessages];
    for (std::size_t i = 0; i < count; ++i) {
        if (!load_state(h[i], states[i].s) || states[i].s.pendingcount > 31 ||
            (len > 0 && data[i] == nullptr))
            return -1;
        for (std::size_t j = 0; j < i; ++j)
            if (h[j] == h[i])
                return -1;
    }

    // The contexts grouped by set, each group in the order given, and the
    // multi-buffer kernel chosen once for each group (or the one given).
    bool done[kMultiMessages] = {};
    Lane lanes[kMultiMessages];
    for (std::size_t i = 0; i < count; ++i) {
        if (done[i])
            continue;
        std::size_t n = 0;
        for (std::size_t j = i; j < count; ++j)
            if (!done[j] && states[j].s.set == states[i].s.set) {
                done[j] = true;
                lanes[n++] =
                    Lane{&states[j].s,
                         static_cast<const unsigned char *>(data[j]), len};
            }
        const MultiHashKernel &chosen =
            kernel != nullptr ? *kernel : multi_hash_kernel(*states[i].s.set);
        if (kernel != nullptr || n >= chosen.minimum)
            update_side_by_side(chosen, lanes, n);
        else
            for (std::size_t k = 0; k < n; ++k)
                hash94_update(*lanes[k].state, lanes[k].src, len);
    }
    for (std::size_t i = 0; i < count; ++i)
        store_state(h[i], states[i].s);
    return 0;
}

extern "C" int velmoran_hash94_multi_update(velmoran_hash94 *const *h,
                                            const void *const *data,
                                            size_t count, size_t len) {
    return hash94_multi_update(h, data, count, len, nullptr);
}
