// CBC: encrypt a message under a key derived from a passphrase, decrypt it
// again and compare.
#include <velmoran.hpp>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

int main() {
    velmoran::Key key;
    key.bytes = velmoran::hash94("correct horse battery staple");

    constexpr std::string_view message = "Seventeen bytes!!";
    std::array<std::byte, 24> plain{}; // room for whole 8-byte blocks
    std::memcpy(plain.data(), message.data(), message.size());

    const velmoran::CbcState start{{std::byte{1}, std::byte{2}, std::byte{3},
                                    std::byte{4}, std::byte{5}, std::byte{6},
                                    std::byte{7}, std::byte{8}}};

    std::array<std::byte, 24> cipher{};
    velmoran::CbcState state = start;
    if (!velmoran::cbc_encrypt(std::span(plain).first(message.size()), cipher,
                               state, key))
        return 1;

    std::array<std::byte, 24> decrypted{};
    state = start;
    if (!velmoran::cbc_decrypt(cipher, decrypted, state, key))
        return 1;

    // The last block came back with its zero padding.
    if (decrypted != plain)
        return 1;
    std::printf("%.*s\n", static_cast<int>(message.size()),
                reinterpret_cast<const char *>(decrypted.data()));
}
