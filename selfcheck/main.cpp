// TEST: pushes pseudo-random data through every cipher mode and back for
// 1000 rounds, each under a key derived with the hash, and reports the first
// byte that does not survive the round trip.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "velmoran.h"

namespace {

constexpr int kRounds = 1000;
constexpr int kDataBytes = 40;

void store_word(unsigned char *p, unsigned v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Index of the first byte that differs, or -1.
int first_mismatch(const unsigned char *a, const unsigned char *b, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i])
            return i;
    return -1;
}

} // namespace

int main() {
    unsigned char key[32];
    char text[1024];
    GOST_hashcontext hash;
    unsigned char data[kDataBytes];
    unsigned char reg[8];
    unsigned char saved[8];
    unsigned char out[kDataBytes];
    int32_t offset = 0;
    int at;

    std::printf("GOST 21847-89 testing.\n");
    for (int r = 0; r < kRounds; ++r) {
        std::memset(key, 0, sizeof key);
        std::snprintf(text, sizeof text, "Round %d\n", r);
        // A finalised context is spent: every round hashes from a fresh one.
        std::memset(&hash, 0, sizeof hash);
        GOST_hashupdate(text, static_cast<int32_t>(std::strlen(text)), &hash);
        GOST_hashfinal(key, &hash);

        for (int w = 0; w < kDataBytes / 4; ++w)
            store_word(data + 4 * w, static_cast<unsigned>(std::rand()));
        store_word(reg, static_cast<unsigned>(std::rand()));
        store_word(reg + 4, static_cast<unsigned>(std::rand()));
        std::memcpy(saved, reg, sizeof reg);

        std::printf("%3d\r", r);
        std::fflush(stdout);

        GOST_blockencrypt(data, out, key);
        GOST_blockdecrypt(out, out, key);
        if ((at = first_mismatch(out, data, 8)) >= 0) {
            std::fprintf(stderr, "\n%d: Error in ECB mode at %d\n", r, at);
            return 1;
        }

        GOST_cbcencrypt(data, out, kDataBytes, reg, key);
        std::memcpy(reg, saved, sizeof reg);
        GOST_cbcdecrypt(out, out, kDataBytes, reg, key);
        if ((at = first_mismatch(out, data, kDataBytes)) >= 0) {
            std::fprintf(stderr, "\n%d: Error in CBC mode at %d\n", r, at);
            return 1;
        }

        offset = 0;
        std::memcpy(reg, saved, sizeof reg);
        GOST_cfbencrypt(data, out, kDataBytes, reg, &offset, key);
        std::memcpy(reg, saved, sizeof reg);
        GOST_cfbdecrypt(out, out, kDataBytes, reg, &offset, key);
        if ((at = first_mismatch(out, data, kDataBytes)) >= 0) {
            std::fprintf(stderr, "\n%d: Error in CFB mode at %d\n", r, at);
            return 1;
        }

        offset = 0;
        std::memcpy(reg, saved, sizeof reg);
        GOST_ofbencrypt(data, out, kDataBytes, reg, &offset, key);
        std::memcpy(reg, saved, sizeof reg);
        GOST_ofbdecrypt(out, out, kDataBytes, reg, &offset, key);
        if ((at = first_mismatch(out, data, kDataBytes)) >= 0) {
            std::fprintf(stderr, "\n%d: Error in OFB mode at %d\n", r, at);
            return 1;
        }
    }
    std::printf("\nOk.\n");
    return 0;
}
