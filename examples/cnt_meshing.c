/* The counter mode with CryptoPro key meshing under CryptoPro-A: 2100
 * bytes, so the key is meshed twice, encrypted in one call and decrypted in
 * pieces of odd sizes. The known bytes were computed with
 * `openssl enc -engine gost -gost89-cnt` (OpenSSL GOST engine 3.0.1);
 * libgcrypt has no GOST counter mode. */
#include <stdio.h>
#include <string.h>
#include <velmoran.h>

enum { length = 2100 };

int main(void) {
    /* The ciphertext at three offsets: the start, the first block after
     * the first meshing, and the last block, after the second. */
    static const struct {
        size_t offset;
        unsigned char bytes[8];
    } known[] = {
        {0, {0xb9, 0x35, 0x8b, 0xfc, 0x75, 0x23, 0x2a, 0xe9}},
        {1024, {0x8b, 0x69, 0x00, 0xda, 0x6c, 0xdb, 0x70, 0xcf}},
        {length - 8, {0x3c, 0xa0, 0x57, 0x1f, 0x68, 0x7f, 0x51, 0xa9}},
    };
    const velmoran_sbox *a =
        velmoran_sbox_find("id-Gost28147-89-CryptoPro-A-ParamSet");
    unsigned char key[VELMORAN_KEY_BYTES];
    const unsigned char iv[VELMORAN_BLOCK_BYTES] = {1, 2, 3, 4, 5, 6, 7, 8};
    static unsigned char plain[length], data[length];
    for (size_t i = 0; i < sizeof key; ++i)
        key[i] = (unsigned char)(i * 7 + 1);
    for (size_t i = 0; i < length; ++i)
        plain[i] = (unsigned char)(i * 31 + 7);
    memcpy(data, plain, length);

    /* Encrypt in place, in one call. */
    velmoran_cipher c;
    if (velmoran_cipher_init(&c, a, key, iv, VELMORAN_KEY_MESHING) != 0 ||
        velmoran_cnt_crypt(&c, data, data, length) != 0)
        return 1;
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i)
        if (memcmp(data + known[i].offset, known[i].bytes, 8) != 0) {
            printf("ciphertext at %zu differs\n", known[i].offset);
            return 1;
        }

    /* The mode is fixed: the same context refuses CFB. */
    if (velmoran_cfb_encrypt(&c, data, data, 8) != -1)
        return 1;

    /* The same call decrypts, split wherever the pieces fall. */
    static const size_t pieces[] = {1, 1000, 30, 7, 1062};
    size_t at = 0;
    if (velmoran_cipher_init(&c, a, key, iv, VELMORAN_KEY_MESHING) != 0)
        return 1;
    for (size_t i = 0; i < sizeof pieces / sizeof pieces[0]; ++i) {
        if (velmoran_cnt_crypt(&c, data + at, data + at, pieces[i]) != 0)
            return 1;
        at += pieces[i];
    }
    velmoran_cipher_clear(&c);
    if (at != length || memcmp(data, plain, length) != 0) {
        printf("decryption differs\n");
        return 1;
    }
    printf("counter mode with key meshing: ok\n");
    return 0;
}
