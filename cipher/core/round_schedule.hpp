// The order in which the rounds take the eight key words, and the hash's
// key-generation constant C3: every kernel reads them from here.
//
// A round is one application of the round function: b ^= f(a + k), after
// which the two words swap roles. Rounds come in pairs, the first updating
// the second word of the block and the second the first.
#pragma once

#include <cstdint>

namespace velmoran::internal {

constexpr int kRounds = 32;
// The MAC runs the first 16 rounds of the encryption order: K0..K7 twice.
constexpr int kMacRounds = 16;

// Key word of each round, as a constexpr table.
struct RoundOrder {
    uint8_t key[kRounds];
};

// Encryption: K0..K7 three times, then K7..K0.
constexpr RoundOrder encrypt_order() {
    RoundOrder o{};
    for (int r = 0; r < kRounds; ++r)
        o.key[r] = static_cast<uint8_t>(r < 24 ? r % 8 : 31 - r);
    return o;
}

// Decryption is encryption's order reversed: K0..K7, then K7..K0 three
// times.
constexpr RoundOrder decrypt_order() {
    const RoundOrder e = encrypt_order();
    RoundOrder o{};
    for (int r = 0; r < kRounds; ++r)
        o.key[r] = e.key[kRounds - 1 - r];
    return o;
}

constexpr RoundOrder kEncryptOrder = encrypt_order();
constexpr RoundOrder kDecryptOrder = decrypt_order();

// C3, the constant the hash's key generation adds to its third key, as the
// four 64-bit parts of a 256-bit value (part 0 least significant).
constexpr uint64_t kC3[4] = {0xff00ff00ff00ff00u, 0x00ff00ff00ff00ffu,
                             0xff0000ff00ffff00u, 0xff00ffff000000ffu};

} // namespace velmoran::internal
