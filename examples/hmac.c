/* HMAC_GOSTR3411 under the CryptoPro set, its data given in pieces, and
 * the MAC checked with velmoran_verify. The known MAC was computed with
 * libgcrypt's GCRY_MAC_HMAC_GOSTR3411_CP (nettle's hmac_gosthash94cp gives
 * the same). */
#include <stdio.h>
#include <string.h>
#include <velmoran.h>

int main(void) {
    static const unsigned char known[VELMORAN_HMAC94_BYTES] = {
        0xa6, 0x01, 0x35, 0xaf, 0x94, 0xf3, 0x0d, 0x4e, 0xca, 0x91, 0x36,
        0x25, 0xe4, 0xb4, 0x82, 0x4e, 0xaf, 0x56, 0x73, 0x81, 0x34, 0x17,
        0x97, 0xd7, 0x20, 0xd7, 0x18, 0x82, 0x52, 0xc6, 0x22, 0xf6};
    const velmoran_sbox *cp =
        velmoran_sbox_find("id-GostR3411-94-CryptoProParamSet");
    const char *key = "a key of any length";
    const char *pieces[] = {"The quick brown fox ", "jumps over ",
                            "the lazy dog"};
    unsigned char mac[VELMORAN_HMAC94_BYTES];

    velmoran_hmac94 m;
    if (velmoran_hmac94_init(&m, cp, key, strlen(key)) != 0)
        return 1;
    for (size_t i = 0; i < sizeof pieces / sizeof pieces[0]; ++i)
        if (velmoran_hmac94_update(&m, pieces[i], strlen(pieces[i])) != 0)
            return 1;
    if (velmoran_hmac94_final(&m, mac) != 0)
        return 1;
    if (velmoran_verify(mac, known, sizeof mac) != 0) {
        printf("the MAC differs from the known one\n");
        return 1;
    }
    /* The context is spent: another final is refused and writes nothing. */
    if (velmoran_hmac94_final(&m, mac) != -1 ||
        velmoran_verify(mac, known, sizeof mac) != 0)
        return 1;
    printf("HMAC: ok\n");
    return 0;
}
