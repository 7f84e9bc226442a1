/* PBKDF2 with HMAC_GOSTR3411 under the CryptoPro set: 40 bytes (two HMAC
 * blocks) from "password" and "salt" in 4096 iterations. The known key was
 * computed with libgcrypt's gcry_kdf_derive (GCRY_KDF_PBKDF2,
 * GCRY_MD_GOSTR3411_CP); its first 32 bytes are the published value for
 * these inputs. */
#include <stdio.h>
#include <string.h>
#include <velmoran.h>

int main(void) {
    static const unsigned char known[40] = {
        0x1f, 0x18, 0x29, 0xa9, 0x4b, 0xdf, 0xf5, 0xbe, 0x10, 0xd0,
        0xae, 0xb3, 0x6a, 0xf4, 0x98, 0xe7, 0xa9, 0x74, 0x67, 0xf3,
        0xb3, 0x11, 0x16, 0xa5, 0xa7, 0xc1, 0xaf, 0xff, 0x9d, 0xea,
        0xda, 0xfe, 0xc0, 0xcd, 0x69, 0x61, 0xbe, 0xc6, 0xd8, 0xd8};
    const velmoran_sbox *cp =
        velmoran_sbox_find("id-GostR3411-94-CryptoProParamSet");
    unsigned char key[40];
    if (velmoran_pbkdf2_hmac94(cp, "password", 8, "salt", 4, 4096, key,
                               sizeof key) != 0 ||
        memcmp(key, known, sizeof key) != 0) {
        printf("the key differs from the known one\n");
        return 1;
    }

    /* The key may replace the salt in its own buffer. */
    unsigned char buffer[40] = "salt";
    if (velmoran_pbkdf2_hmac94(cp, "password", 8, buffer, 4, 4096, buffer,
                               sizeof buffer) != 0 ||
        memcmp(buffer, known, sizeof buffer) != 0) {
        printf("the key derived over the salt differs\n");
        return 1;
    }
    printf("PBKDF2: ok\n");
    return 0;
}
