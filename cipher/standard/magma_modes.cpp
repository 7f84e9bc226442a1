// The Magma context: set-up, clearing and the GOST R 34.13 modes, each on
// the mode loop the standard interface runs, with the register of z
// blocks the IV's length gives.
#include "modes/block_primitive.hpp"
#include "modes/cfb.hpp"
#include "modes/counter.hpp"
#include "modes/counter_steps.hpp"
#include "modes/magma.hpp"
#include "modes/ofb.hpp"
#include "modes/sections.hpp"
#include "standard/block_calls.hpp"
#include "standard/contexts.hpp"

using namespace velmoran::internal;

namespace {

// Accepts one or more whole blocks, up to kMaxRegisterBlocks: 8 and 16 pass, while 0, 4 and 12
// fail. The 4-byte CTR IV is therefore tested for separately.
bool register_length(std::size_t ivlen) {
    return ivlen > 0 && ivlen % 8 == 0 && ivlen <= 8 * kMaxRegisterBlocks;
}

// Reads c's state for a call of `mode` over len bytes: false for a context
// that is not live, whose IV length does not fit the mode, or that another
// mode has fixed, or a NULL in or out with len > 0.
bool open_mode(const velmoran_magma *c, MagmaMode mode, const void *in,
               const void *out, std::size_t len, MagmaState &s) {
    if (!load_state(c, s) || (s.mode != MagmaMode::unset && s.mode != mode) ||
        (len > 0 && (in == nullptr || out == nullptr)))
        return false;
    bool fits = false;
    // The IV length given to init already narrows the choice: none fits only ECB, 4 bytes only
    // CTR, and whole blocks CBC, CFB or OFB. The position limits keep later indexing inside the
    // buffers.
    switch (mode) {
    case MagmaMode::ecb: fits = s.ivlen == 0; break;
    case MagmaMode::ctr:
        // The count used may equal kBlocks, as when a call ends on the last block of a section and
        // the next is not yet opened.
        fits = s.ivlen == VELMORAN_MAGMA_CTR_IV_BYTES && s.pos < 8 &&
               s.used <= AcpkmSections::kBlocks;
        break;
    case MagmaMode::ofb:
        // OFB's position runs over the whole register, not one block: with a 16-byte IV it goes
        // from 0 to 15.
        fits = register_length(s.ivlen) && s.pos < s.ivlen;
        break;
    case MagmaMode::cbc:
    case MagmaMode::cfb: fits = register_length(s.ivlen) && s.pos < 8; break;
    case MagmaMode::unset: break;
    }
    if (!fits)
        return false;
    // Marks only the local copy. The context is tied to the mode when the caller stores the state
    // back, so a refused call leaves an unset context free for another mode that fits.
    s.mode = mode;
    return true;
}

// ECB and CBC share whole_blocks, which is given open_mode for the checks and two small functions:
// one builds the cipher from the stored key, the other gives the register's length in blocks. That
// is 0 for ECB and, for instance, 2 for CBC with a 16-byte IV.
template <bool Cbc, bool Decrypt>
int blocks(velmoran_magma *c, const void *in, void *out, std::size_t len) {
    return whole_blocks<MagmaState, Cbc, Decrypt>(
        c, Cbc ? MagmaMode::cbc : MagmaMode::ecb, in, out, len, open_mode,
        [](const MagmaState &s) { return MagmaCipher{s.key}; },
        [](const MagmaState &s) { return std::size_t{s.ivlen / 8}; });
}

template <bool Decrypt>
int cfb(velmoran_magma *c, const void *in, void *out, std::size_t len) {
    Local<MagmaState> st;
    if (!open_mode(c, MagmaMode::cfb, in, out, len, st.s))
        return -1;
    MagmaState &s = st.s;
    const std::size_t z = s.ivlen / 8;
    MagmaCipher cipher{s.key};
    // With an 8-byte IV, z is 1 and the register doubles as the current block, leaving cur unused.
    // With 24 bytes z is 3, and the current block needs its own storage in cur beside the three in
    // reg. The position is saved with the state, so a call may end inside a block.
    cfb_crypt<Decrypt>(cipher,
                       CfbStream{s.reg, z, z == 1 ? s.reg : s.cur, s.pos},
                       NoSections{}, static_cast<const unsigned char *>(in),
                       static_cast<unsigned char *>(out), len);
    store_state(c, s);
    return 0;
}

} // namespace

extern "C" int velmoran_magma_init(velmoran_magma *c, const void *key32,
                                   const void *iv, size_t ivlen,
                                   unsigned flags) {
    // The IV length alone tells CTR from the other modes; the mode itself stays unset until the
    // first mode call.
    const bool ctr = ivlen == VELMORAN_MAGMA_CTR_IV_BYTES;
    // A null iv is accepted only with length 0, which is ECB. VELMORAN_ACPKM is accepted only with
    // the CTR length, and any other flag is refused.
    if (c == nullptr || key32 == nullptr || (ivlen > 0 && iv == nullptr) ||
        (ivlen != 0 && !ctr && !register_length(ivlen)) ||
        (flags != 0 && !(flags == VELMORAN_ACPKM && ctr)))
        return -1;
    Local<MagmaState> st;
    st.s = MagmaState{};
    st.s.magic = MagmaState::kMagic;
    st.s.ivlen = static_cast<uint32_t>(ivlen);
    st.s.acpkm = flags == VELMORAN_ACPKM;
    st.s.key = load_magma_key(key32);
    // CTR's counter block is IV || 00000000.
    if (ivlen > 0)
        copy_bytes(st.s.reg, static_cast<const unsigned char *>(iv), ivlen);
    store_state(c, st.s);
    return 0;
}

extern "C" int velmoran_magma_clear(velmoran_magma *c) {
    return clear_context(c);
}

extern "C" int velmoran_magma_ecb_encrypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len) {
    return blocks<false, false>(c, in, out, len);
}

extern "C" int velmoran_magma_ecb_decrypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len) {
    return blocks<false, true>(c, in, out, len);
}

extern "C" int velmoran_magma_cbc_encrypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len) {
    return blocks<true, false>(c, in, out, len);
}

extern "C" int velmoran_magma_cbc_decrypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len) {
    return blocks<true, true>(c, in, out, len);
}

extern "C" int velmoran_magma_cfb_encrypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len) {
    return cfb<false>(c, in, out, len);
}

extern "C" int velmoran_magma_cfb_decrypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len) {
    return cfb<true>(c, in, out, len);
}

extern "C" int velmoran_magma_ofb_crypt(velmoran_magma *c, const void *in,
                                        void *out, size_t len) {
    Local<MagmaState> st;
    if (!open_mode(c, MagmaMode::ofb, in, out, len, st.s))
        return -1;
    MagmaState &s = st.s;
    const MagmaCipher cipher{s.key};
    // One function serves both directions, since OFB only XORs a gamma that does not depend on the
    // data. The register and position carry over, so a message may be split at any byte.
    ofb_crypt(cipher, OfbStream{s.reg, s.ivlen / 8, s.pos},
              static_cast<const unsigned char *>(in),
              static_cast<unsigned char *>(out), len);
    store_state(c, s);
    return 0;
}

extern "C" int velmoran_magma_ctr_crypt(velmoran_magma *c, const void *in,
                                        void *out, size_t len) {
    Local<MagmaState> st;
    if (!open_mode(c, MagmaMode::ctr, in, out, len, st.s))
        return -1;
    MagmaState &s = st.s;
    // A working copy of the key, not const as in OFB, because ACPKM replaces it at section
    // boundaries.
    MagmaCipher cipher{s.key};
    MagmaCounterCipher gamma{cipher};
    // Calls of 5 and then 10 bytes give the same output as one of 15: the position is 5 after the
    // first and 7 after the second, with the second gamma block kept in cur.
    const CounterStream stream{s.reg, s.cur, s.pos};
    const auto *src = static_cast<const unsigned char *>(in);
    auto *dst = static_cast<unsigned char *>(out);
    // The two branches differ only in the section policy. AcpkmSections works on s.used, so a
    // section may span several calls.
    if (s.acpkm != 0)
        counter_crypt<ReversedMagmaCounter>(
            gamma, stream, AcpkmSections{s.used}, src, dst, len);
    else
        counter_crypt<ReversedMagmaCounter>(gamma, stream, NoSections{}, src,
                                            dst, len);
    // The key may have changed during the call. It has to be saved together with the counter and
    // s.used, or the next call would continue the section under the wrong key; without ACPKM this
    // writes back the same key.
    s.key = cipher.key;
    store_state(c, s);
    return 0;
}
