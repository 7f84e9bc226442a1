/*
 * Turns a State into one flat byte string and back, and maps the words a caller passes to the
 * numbers a State holds. The string is a fixed header ending in the key, then a value of variable
 * length, three counts, the carried bytes and a check value over everything before it. A caller
 * sizes the buffer with state_bytes before write_state fills it. read_state settles the lengths
 * first, then the check value, and only then fills the State and has its fields tested against
 * each other, by kind and then by mode.
 */
#include "state.hpp"

#include "bytes.hpp"

#include <cstring>

namespace kapril {

namespace {

constexpr unsigned char kTag[4] = {'K', 'A', 'P', 'S'};
constexpr unsigned char kVersion = 1;
constexpr ULONG kHeader = 12 + 32; // tag to key
constexpr ULONG kCounts = 16;      // position, section, carried
constexpr ULONG kCheck = 8;

// The check value: the first bytes of the built-in set's hash of the rest.
bool check_value(const unsigned char *s, ULONG n, unsigned char *out) {
    velmoran_hash94 h;
    unsigned char digest[32];
    // The && chain stops at the first call that fails, and the caller must look at the result
    // before using out, which is written either way.
    const bool done =
        ok(velmoran_hash94_init, &h,
           static_cast<const velmoran_sbox *>(nullptr)) &&
        ok(velmoran_hash94_update, &h, static_cast<const void *>(s),
           static_cast<size_t>(n)) &&
        ok(velmoran_hash94_final, &h, static_cast<void *>(digest));
    std::memcpy(out, digest, kCheck);
    // The hashed bytes include the key, so both the context and the full digest are cleared before
    // returning.
    velmoran_hash94_clear(&h);
    wipe(digest, sizeof digest);
    return done;
}

} // namespace

// Only s is folded to upper case, so word itself must be given in upper case or it can never
// match.
bool word_is(const RXSTRING &s, const char *word) {
    const std::size_t n = std::strlen(word);
    if (s.strptr == nullptr || s.strlength != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s.strptr[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return true;
}

namespace {

// True for n == 0 as well.
bool all_zero(const unsigned char *p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Under a set: ECB, CBC, CFB and the counter mode, 8-byte values.
bool set_stream_fits(const State &st, uint64_t before) {
    if (st.value_len != VELMORAN_BLOCK_BYTES)
        return false;
    switch (st.mode) {
    case Mode::Ecb:
        // ECB has no chaining value, so its 8 bytes must be zero; the remaining conditions are the
        // same as for CBC.
        if (!all_zero(st.value, st.value_len))
            return false;
        [[fallthrough]];
    case Mode::Cbc:
        return st.options == 0 && st.section == 0 && st.position % 8 == 0;
    case Mode::Cfb:
    case Mode::Cnt:
        // A full section must already have been rolled over: at position 2500 the section is 452
        // and before is 2048, while a section of 1024 is refused.
        return (st.options & ~kMeshing) == 0 && st.section < kSection &&
               before % kSection == 0;
    default: return false;
    }
}

// Magma: registers of 1 to 8 blocks, the CTR IV of 4 bytes; CFB and OFB
// restart at a block boundary, CTR from its position.
bool magma_stream_fits(const State &st, uint64_t before) {
    // The upper bound on value_len was already checked in consistent.
    const bool reg = st.value_len >= 8 && st.value_len % 8 == 0;
    switch (st.mode) {
    case Mode::Ecb:
        return st.value_len == 0 && st.options == 0 && st.section == 0 &&
               st.position % 8 == 0;
    case Mode::Cbc:
        return reg && st.options == 0 && st.section == 0 &&
               st.position % 8 == 0;
    case Mode::Cfb:
    case Mode::Ofb:
        // Position 21 with section 5 gives before 16 and passes; a section of 8 would have to be
        // written as 0.
        return reg && st.options == 0 && st.section < 8 && before % 8 == 0;
    case Mode::Ctr:
        return st.value_len == VELMORAN_MAGMA_CTR_IV_BYTES &&
               (st.options & ~kAcpkm) == 0 && st.section == 0;
    default: return false;
    }
}

// The fields make sense together: what a start and any run of calls can
// leave, nothing else.
bool consistent(const State &st) {
    // Testing section against position first keeps the unsigned subtraction below from wrapping.
    if (st.cipher > kMagma || st.section > st.position ||
        st.value_len > sizeof st.value)
        return false;
    const uint64_t before = st.position - st.section;
    switch (st.kind) {
    case Kind::Imit:
        // A later section holds more than a block, so that the context that
        // takes it up never sees a message of one block.
        return !st.magma() && st.value_len == 8 && st.mode == Mode::None &&
               (st.options & ~kMeshing) == 0 && st.maclen >= 1 &&
               st.maclen <= 8 && st.section <= kMaxCarried &&
               before % kSection == 0 && (before == 0 || st.section > 8);
    case Kind::Cmac:
        // The message's last 1 to 8 bytes wait for the final block; the
        // value is the CBC-MAC of the blocks before them.
        return st.value_len == 8 && st.mode == Mode::None && st.options == 0 &&
               st.maclen >= 1 && st.maclen <= 8 && st.section <= 8 &&
               before % 8 == 0 && (st.position == 0) == (st.section == 0) &&
               (before > 0 || all_zero(st.value, 8));
    case Kind::Hash:
    case Kind::Hmac:
        // Everything is in the library's bytes: the other fields stay as a
        // start leaves them.
        return st.cipher == 0 && st.mode == Mode::None && st.options == 0 &&
               st.maclen == 0 && st.value_len == 0 &&
               all_zero(st.key, sizeof st.key) && st.position == 0 &&
               st.section == 0;
    case Kind::Encrypt:
    case Kind::Decrypt:
        return st.maclen == 0 && (st.magma() ? magma_stream_fits(st, before)
                                             : set_stream_fits(st, before));
    }
    // Reached when the kind byte, cast unchecked by read_state, matches no enumerator.
    return false;
}

} // namespace

const velmoran_sbox *sbox_of(const State &st) {
    return velmoran_sbox_at(st.cipher);
}

ULONG state_bytes(const State &st) {
    // For example, a CBC state with an 8-byte value takes 44 + 8 + 16 + 0 + 8 = 76 bytes.
    return kHeader + st.value_len + kCounts + st.carried() + kCheck;
}

bool write_state(const State &st, unsigned char *out) {
    unsigned char *p = out;
    std::memcpy(p, kTag, 4);
    p[4] = kVersion;
    p[5] = static_cast<unsigned char>(st.kind);
    p[6] = st.cipher;
    p[7] = static_cast<unsigned char>(st.mode);
    p[8] = st.options;
    p[9] = st.maclen;
    p[10] = st.value_len;
    // A filler byte that read_state insists is zero.
    p[11] = 0;
    std::memcpy(p + 12, st.key, 32);
    p += kHeader;
    std::memcpy(p, st.value, st.value_len);
    p += st.value_len;
    store64(p, st.position);
    store32(p + 8, st.section);
    store32(p + 12, st.carried());
    p += kCounts;
    std::memcpy(p, st.data, st.carried());
    p += st.carried();
    // By now p stands just past the carried bytes, so the check value covers all that was written
    // and lands directly behind it.
    return check_value(out, static_cast<ULONG>(p - out), p);
}

bool read_state(const RXSTRING &s, State *st) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.strptr);
    // The minimum length makes the fixed header, including p[10], readable below.
    if (p == nullptr || s.strlength < kHeader || s.strlength > kMaxStateBytes)
        return false;
    const uint8_t value_len = p[10];
    // value_len is still unchecked here but is one byte, so the sum stays small; it is bounded
    // before anything is copied.
    const ULONG fixed = kHeader + value_len + kCounts + kCheck;
    if (std::memcmp(p, kTag, 4) != 0 || p[4] != kVersion || p[11] != 0 ||
        value_len > sizeof st->value || s.strlength < fixed)
        return false;
    const unsigned char *counts = p + kHeader + value_len;
    const uint32_t carried = load32(counts + 12);
    // Bounding carried first keeps the addition from overflowing and the later copy inside data.
    // The exact match refuses trailing bytes.
    if (carried > kMaxCarried || s.strlength != fixed + carried)
        return false;
    unsigned char check[kCheck];
    if (!check_value(p, s.strlength - kCheck, check) ||
        std::memcmp(check, p + s.strlength - kCheck, kCheck) != 0)
        return false;
    // These bytes are cast as they come; consistent decides afterwards whether they are
    // acceptable.
    st->kind = static_cast<Kind>(p[5]);
    st->cipher = p[6];
    st->mode = static_cast<Mode>(p[7]);
    st->options = p[8];
    st->maclen = p[9];
    std::memcpy(st->key, p + 12, 32);
    st->value_len = value_len;
    std::memcpy(st->value, p + kHeader, value_len);
    st->position = load64(counts);
    st->section = load32(counts + 8);
    std::memcpy(st->data, counts + kCounts, carried);
    // The stored count must equal the one derived from kind, mode and section: CFB with section 5
    // needs 5, CBC needs 0.
    return consistent(*st) && st->carried() == carried;
}

bool find_set(const RXSTRING &name, uint8_t *set) {
    char text[64];
    // At most 63 bytes fit beside the terminator. An embedded zero byte would end the name early
    // and let a mere prefix match.
    if (name.strptr == nullptr || name.strlength >= sizeof text ||
        std::memchr(name.strptr, 0, name.strlength) != nullptr)
        return false;
    std::memcpy(text, name.strptr, name.strlength);
    text[name.strlength] = 0;
    const velmoran_sbox *found = velmoran_sbox_find(text);
    // The library returns a pointer, so its index is found by comparing addresses; set is left
    // alone when nothing matches.
    for (uint8_t i = 0; found != nullptr && i < VELMORAN_SBOX_COUNT; ++i)
        if (velmoran_sbox_at(i) == found) {
            *set = i;
            return true;
        }
    return false;
}

bool find_cipher(const RXSTRING &name, uint8_t *cipher) {
    // Magma is matched in any case, whereas other names go to the library as given.
    if (word_is(name, "MAGMA")) {
        *cipher = kMagma;
        return true;
    }
    return find_set(name, cipher);
}

bool find_mode(const RXSTRING &name, bool magma, Mode *mode) {
    static constexpr struct {
        const char *name;
        Mode mode;
        // Which cipher family accepts the mode: CNT is refused for Magma, OFB and CTR under a set.
        bool set, magma;
    } modes[] = {
        {"ECB", Mode::Ecb, true, true},  {"CBC", Mode::Cbc, true, true},
        {"CFB", Mode::Cfb, true, true},  {"CNT", Mode::Cnt, true, false},
        {"OFB", Mode::Ofb, false, true}, {"CTR", Mode::Ctr, false, true}};
    for (const auto &m : modes)
        if ((magma ? m.magma : m.set) && word_is(name, m.name)) {
            *mode = m.mode;
            return true;
        }
    return false;
}

} // namespace kapril
