// 64-bit MAC: the MAC rounds per 8-byte block from a zero state through the
// built-in set's byte tables, the last partial block zero-padded; the
// halves are not crossed on output.
#include "core/table_rounds.hpp"
#include "modes/mac.hpp"
#include "velmoran.h"

using namespace velmoran::internal;

extern "C" void GOST_mac(const void *in, int32_t len, void *mac,
                         const void *key) {
    unsigned char state[8] = {}, pending[8];
    if (len > 0) {
        Key k = load_key(key);
        const auto step = [&k](unsigned char *s, const unsigned char *block) {
            mac_rounds_step(s, block, [&k](uint32_t &a, uint32_t &b) {
                run_rounds(a, b, k, kEncryptOrder, kMacRounds);
            });
        };
        uint32_t pendinglen = 0;
        const MacStream m{state, pending, pendinglen};
        mac_update(m, step, static_cast<const unsigned char *>(in),
                   static_cast<uint32_t>(len));
        pad_with_zeros(m);
        step(state, pending);
        wipe(&k, sizeof k);
        wipe(pending, sizeof pending);
    }
    copy_bytes(static_cast<unsigned char *>(mac), state, 8);
    wipe(state, sizeof state);
}
