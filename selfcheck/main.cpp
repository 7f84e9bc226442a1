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

// Compares the round trip's output with the data; at the first byte that
// differs, reports the round, the mode and the byte on standard error.
bool survived(const char *mode, int round, const unsigned char *out,
              const unsigned char *data, int n) {
    for (int i = 0; i < n; ++i) {
        if (out[i] != data[i]) {
            std::fprintf(stderr, "\n%d: Error in %s mode at %d\n", round, mode,
                         i);
            return false;
        }
    }
    return true;
}

using StreamCipher = void(const void *, void *, uint32_t, void *, int32_t *,
                          const void *);

// A stream mode there and back from the drawn register: the offset starts
// at 0 for the encryption only; the decryption starts from the offset the
// encryption left (0 again, as 40 bytes are five whole blocks).
void stream_round_trip(StreamCipher *encrypt, StreamCipher *decrypt,
                       const unsigned char *data, unsigned char *out,
                       unsigned char *reg, const unsigned char *saved,
                       int32_t *offset, const unsigned char *key) {
    *offset = 0;
    std::memcpy(reg, saved, 8);
    encrypt(data, out, kDataBytes, reg, offset, key);
    std::memcpy(reg, saved, 8);
    decrypt(out, out, kDataBytes, reg, offset, key);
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
        if (!survived("ECB", r, out, data, 8))
            return 1;

        GOST_cbcencrypt(data, out, kDataBytes, reg, key);
        std::memcpy(reg, saved, sizeof reg);
        GOST_cbcdecrypt(out, out, kDataBytes, reg, key);
        if (!survived("CBC", r, out, data, kDataBytes))
            return 1;

        stream_round_trip(GOST_cfbencrypt, GOST_cfbdecrypt, data, out, reg,
                          saved, &offset, key);
        if (!survived("CFB", r, out, data, kDataBytes))
            return 1;

        stream_round_trip(GOST_ofbencrypt, GOST_ofbdecrypt, data, out, reg,
                          saved, &offset, key);
        if (!survived("OFB", r, out, data, kDataBytes))
            return 1;
    }
    std::printf("\nOk.\n");
    // A report that never reached its reader is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("TEST: write error on standard output\n", stderr);
        return 1;
    }
    return 0;
}
