// The state of a stream or a MAC that a procedure carries between calls,
// as a string of the package's own making: what is needed to set up the
// library's context afresh (the key as the stream now uses it, the value
// the mode starts from at the current section, the bytes of that section
// that the mode has to see again) and a check value over all of it. The
// string holds no pointer and nothing of the library's context layout.
#pragma once

#include "call.hpp"
#include "velmoran.h"

#include <cstdint>

namespace kapril {

// Bytes under one key between two CryptoPro key meshings. Streams restart
// their context at such a section's start, meshing or not, so a state
// never carries more than a section's bytes.
constexpr uint32_t kSection = 1024;
// The most a state carries: a MAC keeps up to one block past a section so
// that its context sees at least two blocks of the next.
constexpr uint32_t kMaxCarried = kSection + 8;

enum class Kind : uint8_t {
    Encrypt = 1,
    Decrypt = 2,
    Imit = 3,
    Cmac = 4,
    Hash = 5, // GOST R 34.11-94
    Hmac = 6, // its HMAC
};

static_assert(VELMORAN_HMAC94_STATE_BYTES <= kMaxCarried &&
              VELMORAN_HASH94_STATE_BYTES <= kMaxCarried);
enum class Mode : uint8_t {
    None = 0,
    Ecb = 1,
    Cbc = 2,
    Cfb = 3,
    Cnt = 4, // the counter mode under a set
    Ofb = 5, // Magma's modes
    Ctr = 6,
};

// Option bits: CryptoPro key meshing (sets), CTR-ACPKM (Magma).
constexpr uint8_t kMeshing = 1;
constexpr uint8_t kAcpkm = 2;

// The cipher after the standard sets: Magma.
constexpr uint8_t kMagma = VELMORAN_SBOX_COUNT;

struct State {
    Kind kind = Kind::Encrypt;
    uint8_t cipher = 0; // a set's place in velmoran_sbox_at, or kMagma
    Mode mode = Mode::None;
    uint8_t options = 0;
    uint8_t maclen = 0;         // MACs: bytes of the result
    unsigned char key[32] = {}; // the key of the current section
    // The IV, register or MAC state the section starts from.
    unsigned char value[VELMORAN_MAGMA_MAX_IV_BYTES] = {};
    uint8_t value_len = VELMORAN_BLOCK_BYTES;
    uint64_t position = 0; // bytes of the stream so far
    uint32_t section = 0;  // of them, bytes in the current section
    // CFB and MACs: those bytes' input; the hash and HMAC: the library's
    // saved context.
    unsigned char data[kMaxCarried] = {};

    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ~State() { wipe(this, sizeof *this); }

    bool meshing() const { return (options & kMeshing) != 0; }
    bool magma() const { return cipher == kMagma; }
    bool decrypting() const { return kind == Kind::Decrypt; }
    // How many of data's bytes the state carries.
    uint32_t carried() const {
        switch (kind) {
        case Kind::Hash: return VELMORAN_HASH94_STATE_BYTES;
        case Kind::Hmac: return VELMORAN_HMAC94_STATE_BYTES;
        case Kind::Imit:
        case Kind::Cmac: return section;
        default: return mode == Mode::Cfb ? section : 0;
        }
    }
};

// The largest state string.
constexpr ULONG kMaxStateBytes =
    12 + 32 + VELMORAN_MAGMA_MAX_IV_BYTES + 16 + kMaxCarried + 8;

const velmoran_sbox *sbox_of(const State &st);

// The string's length, and the string itself into out (state_bytes long).
ULONG state_bytes(const State &st);
bool write_state(const State &st, unsigned char *out);

// A state string back: false, st unspecified, unless every field is one
// that write_state can have written and the check value matches.
bool read_state(const RXSTRING &s, State *st);

// A standard S-box set by OID or identifier, exactly as velmoran_sbox_find
// takes it; its place in velmoran_sbox_at's order.
bool find_set(const RXSTRING &name, uint8_t *set);

// A set, as find_set reads it, or Magma in any case.
bool find_cipher(const RXSTRING &name, uint8_t *cipher);

// Whether s is the word, in any case.
bool word_is(const RXSTRING &s, const char *word);

// In any case: ECB, CBC, CFB or CNT under a set; ECB, CBC, CFB, OFB or
// CTR for Magma.
bool find_mode(const RXSTRING &name, bool magma, Mode *mode);

} // namespace kapril
