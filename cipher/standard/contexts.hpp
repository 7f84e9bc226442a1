// The standard interface's contexts: each public context is opaque storage
// holding one of these states, copied in at the start of a call and back
// at its end (so a call that fails writes nothing), the local copy wiped
// when the call returns.
//
// A state is live while its magic word is its kind's: init writes it, and
// final and clear wipe the whole context, so a finalised context, or one
// never set up (all zero bytes), is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/bytes.hpp"
#include "core/key.hpp"
#include "sbox/set.hpp"
#include "velmoran.h"

namespace velmoran::internal {

enum class CipherMode : uint32_t { unset, ecb, cbc, cfb, cnt };

struct CipherState {
    static constexpr uint32_t kMagic = 0x43503856; // "V8PC"
    uint32_t magic;
    CipherMode mode;  // fixed by the first mode call
    uint32_t meshing; // VELMORAN_KEY_MESHING was given
    uint32_t pos;     // CFB, CNT: bytes of the current gamma block used
    uint32_t used;    // CFB, CNT: blocks of the current meshing section
    uint32_t started; // CNT: the IV is encrypted into the counter
    const Sbox *set;
    Key key;
    unsigned char reg[8];   // the IV, the CBC or CFB register, the counter
    unsigned char gamma[8]; // CNT: the current gamma block
};

struct ImitState {
    static constexpr uint32_t kMagic = 0x494d3856; // "V8MI"
    uint32_t magic;
    uint32_t meshing;
    uint32_t used;       // blocks of the current meshing section
    uint32_t blocks;     // blocks absorbed, counted up to 2
    uint32_t pendinglen; // 0 to 8
    const Sbox *set;
    Key key;
    unsigned char state[8];
    unsigned char pending[8];
};

struct Hash94State {
    static constexpr uint32_t kMagic = 0x48393456; // "V49H"
    uint32_t magic;
    uint32_t public_data;  // set by velmoran_hash94_init_public
    uint32_t pendingcount; // 0 to 31
    const Sbox *set;
    uint32_t chain[8];
    uint32_t checksum[8];
    uint32_t bitcount[8];
    unsigned char pending[32];
};

struct Hmac94State {
    static constexpr uint32_t kMagic = 0x4d483956; // "V9HM"
    uint32_t magic;
    Hash94State inner, outer;
};

enum class MagmaMode : uint32_t { unset, ecb, cbc, cfb, ofb, ctr };

struct MagmaState {
    static constexpr uint32_t kMagic = 0x474d3856; // "V8MG"
    uint32_t magic;
    MagmaMode mode;        // fixed by the first mode call
    uint32_t ivlen;        // 0 (ECB), 4 (CTR) or 8 z (OFB, CBC, CFB)
    uint32_t acpkm;        // CTR-ACPKM: VELMORAN_ACPKM was given
    uint32_t pos;          // CFB, CTR: bytes of the current block used; OFB: of
                           // the register's turn
    uint32_t used;         // CTR-ACPKM: blocks of the current section
    Key key;               // words as Magma reads the key
    unsigned char reg[64]; // the register of z blocks, or CTR's counter
    unsigned char cur[8];  // CFB with z > 1: the current block; CTR: the
                           // current gamma block
};

// The OMAC1 contexts: the Magma MAC (set unused) and CMAC over a set.
template <uint32_t Magic> struct OmacState {
    static constexpr uint32_t kMagic = Magic;
    uint32_t magic;
    uint32_t pendinglen; // 0 to 8
    const Sbox *set;
    Key key;
    unsigned char state[8];
    unsigned char pending[8];
};
using MagmaMacState = OmacState<0x434d3856>; // "V8MC"
using CmacState = OmacState<0x4d433856>;     // "V8CM"

// A state for the length of one call, wiped at its end.
template <class State> struct Local {
    State s;
    Local() = default;
    Local(const Local &) = delete;
    ~Local() { wipe(&s, sizeof s); }
};

// Reads the state of a live context into s: false for a NULL context or a
// context that is not live (s is then not to be used).
template <class State, class Context>
bool load_state(const Context *c, State &s) {
    static_assert(sizeof(State) <= sizeof(Context));
    static_assert(alignof(State) <= alignof(Context));
    if (c == nullptr)
        return false;
    __builtin_memcpy(&s, c, sizeof s);
    return s.magic == State::kMagic;
}

// Writes s, a new state, into c, and zeros the rest of c's storage.
template <class State, class Context>
void start_state(Context *c, const State &s) {
    auto *bytes = reinterpret_cast<unsigned char *>(c);
    __builtin_memcpy(bytes, &s, sizeof s);
    __builtin_memset(bytes + sizeof s, 0, sizeof(Context) - sizeof s);
}

// Writes s back into c, which load_state read it from.
template <class State, class Context>
void store_state(Context *c, const State &s) {
    __builtin_memcpy(reinterpret_cast<unsigned char *>(c), &s, sizeof s);
}

template <class Context> int clear_context(Context *c) {
    if (c != nullptr)
        wipe(c, sizeof *c);
    return 0;
}

inline const Sbox &set_or_builtin(const velmoran_sbox *s) {
    return s != nullptr ? *s : builtin_sbox();
}

} // namespace velmoran::internal
