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

enum class Kind : uint8_t { Encrypt = 1, Decrypt = 2, Imit = 3 };
enum class Mode : uint8_t { None = 0, Ecb = 1, Cbc = 2, Cfb = 3, Cnt = 4 };

// Option bits.
constexpr uint8_t kMeshing = 1;

struct State {
    Kind kind = Kind::Encrypt;
    uint8_t cipher = 0; // the S-box set: its place in velmoran_sbox_at
    Mode mode = Mode::None;
    uint8_t options = 0;
    uint8_t maclen = 0;          // MACs: bytes of the result
    unsigned char key[32] = {};  // the key of the current section
    unsigned char value[8] = {}; // the IV, register or MAC state it starts from
    uint64_t position = 0;       // bytes of the stream so far
    uint32_t section = 0;        // of them, bytes in the current section
    unsigned char data[kMaxCarried] = {}; // CFB and MACs: those bytes' input

    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ~State() { wipe(this, sizeof *this); }

    bool meshing() const { return (options & kMeshing) != 0; }
    bool decrypting() const { return kind == Kind::Decrypt; }
    // How many of data's bytes the state carries.
    uint32_t carried() const {
        return mode == Mode::Cfb || kind == Kind::Imit ? section : 0;
    }
};

// The largest state string.
constexpr ULONG kMaxStateBytes = 12 + 32 + 8 + 16 + kMaxCarried + 8;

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

// Whether s is the word, in any case.
bool word_is(const RXSTRING &s, const char *word);

// ECB, CBC, CFB or CNT in any case.
bool find_mode(const RXSTRING &name, Mode *mode);

} // namespace kapril
