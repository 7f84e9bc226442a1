// Through Velmoran::velmoran: the C++ header and the library. Prints the
// digest of its argument in lowercase hexadecimal.
#include <velmoran.hpp>

#include <cstdio>

int main(int argc, char **argv) {
    const velmoran::Digest digest = velmoran::hash94(argc > 1 ? argv[1] : "");
    for (std::byte b : digest)
        std::printf("%02x", std::to_integer<unsigned>(b));
    std::printf("\n");
}
