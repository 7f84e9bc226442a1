/* The IMIT (the standard MAC) under CryptoPro-A, 4 bytes, computed by the
 * sender and checked by the receiver with velmoran_verify, which takes the
 * same time wherever a forged MAC differs. The known MAC was computed with
 * libgcrypt's GCRY_MAC_GOST28147_IMIT with the same set. */
#include <stdio.h>
#include <string.h>
#include <velmoran.h>

/* Computes the 4-byte IMIT of the message; 0 on success. */
static int imit4(const unsigned char *key, const char *message,
                 unsigned char mac[4]) {
    velmoran_imit m;
    const velmoran_sbox *a =
        velmoran_sbox_find("id-Gost28147-89-CryptoPro-A-ParamSet");
    if (velmoran_imit_init(&m, a, key, NULL, 0) != 0)
        return -1;
    /* In two pieces: the MAC is that of the whole message. */
    const size_t n = strlen(message), half = n / 2;
    if (velmoran_imit_update(&m, message, half) != 0 ||
        velmoran_imit_update(&m, message + half, n - half) != 0 ||
        velmoran_imit_final(&m, mac, 4) != 0)
        return -1;
    /* final wiped the context: it takes no more data until init. */
    return velmoran_imit_update(&m, message, n) == -1 ? 0 : -1;
}

int main(void) {
    static const unsigned char known[4] = {0x26, 0x86, 0x22, 0x5f};
    unsigned char key[VELMORAN_KEY_BYTES], mac[4];
    for (size_t i = 0; i < sizeof key; ++i)
        key[i] = (unsigned char)(i * 7 + 1);

    const char *message = "Pay 100 roubles to account 40817810099910004312";
    if (imit4(key, message, mac) != 0 || velmoran_verify(mac, known, 4) != 0) {
        printf("the MAC differs from the known one\n");
        return 1;
    }

    /* A receiver of a changed message rejects it. */
    const char *forged = "Pay 900 roubles to account 40817810099910004312";
    if (imit4(key, forged, mac) != 0 || velmoran_verify(mac, known, 4) != -1) {
        printf("a changed message was accepted\n");
        return 1;
    }
    printf("IMIT: ok\n");
    return 0;
}
