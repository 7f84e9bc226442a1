// Digest of a text, in one call and in pieces: both give the same bytes.
#include <velmoran.hpp>

#include <cstdio>

int main(int argc, char **argv) {
    const char *text = argc > 1 ? argv[1] : "abc";

    const velmoran::Digest digest = velmoran::hash94(text);

    velmoran::Hash94 hash;
    for (const char *p = text; *p != '\0'; ++p)
        hash.update(std::string_view(p, 1));
    if (hash.final() != digest)
        return 1;

    for (std::byte b : digest)
        std::printf("%02x", std::to_integer<unsigned>(b));
    std::printf("\n");
}
