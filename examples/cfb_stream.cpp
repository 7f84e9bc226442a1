// CFB over a stream that arrives in pieces of any size, and a MAC over the
// whole: the pieces encrypt exactly as one call would.
#include <velmoran.hpp>

#include <array>
#include <cstdio>
#include <span>

int main() {
    velmoran::Key key;
    for (std::size_t i = 0; i < key.bytes.size(); ++i)
        key.bytes[i] = std::byte(i * 7 + 1);

    std::array<std::byte, 100> data;
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::byte(i);

    // Each run below works on its own copy, because a call advances the IV and offset it is given.
    const velmoran::StreamState start{}; // zero IV, offset 0

    std::array<std::byte, 100> whole;
    velmoran::StreamState one_call = start;
    if (!velmoran::cfb_encrypt(data, whole, one_call, key))
        return 1;

    std::array<std::byte, 100> pieces;
    velmoran::StreamState stream = start;
    std::size_t done = 0;
    // The sizes add up to 100, so pieces is filled completely before it is compared. They end at
    // bytes 1, 8, 17, 47 and 100, which covers stops both on and inside 8-byte blocks.
    for (std::size_t piece : {1, 7, 9, 30, 53}) {
        const auto in = std::span(data).subspan(done, piece);
        const auto out = std::span(pieces).subspan(done, piece);
        if (!velmoran::cfb_encrypt(in, out, stream, key))
            return 1;
        done += piece;
    }
    // The registers are compared too, since equal output alone would not show that both streams
    // would continue alike.
    if (pieces != whole || stream.iv != one_call.iv ||
        stream.offset != one_call.offset)
        return 1;

    std::array<std::byte, 100> back;
    velmoran::StreamState decrypting = start;
    if (!velmoran::cfb_decrypt(whole, back, decrypting, key) || back != data)
        return 1;

    // The MAC is taken over the ciphertext, not over data.
    const auto mac = velmoran::mac(whole, key);
    if (!mac)
        return 1;
    // The offset printed is 4, as 100 bytes are 12 blocks and 4 bytes.
    std::printf("CFB pieces match one call; offset %d; MAC ",
                static_cast<int>(stream.offset));
    for (std::byte b : *mac)
        std::printf("%02x", std::to_integer<unsigned>(b));
    std::printf("\n");
}
