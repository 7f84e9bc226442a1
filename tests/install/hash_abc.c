/* Built from an installed prefix with pkg-config: prints the digest of its
   argument in lowercase hexadecimal. Plain C99, as a C caller writes it. */
#include <stdio.h>
#include <string.h>
#include <velmoran.h>

int main(int argc, char **argv) {
    GOST_hashcontext ctx;
    unsigned char digest[32];
    const char *text = argc > 1 ? argv[1] : "";
    int i;

    memset(&ctx, 0, sizeof ctx);
    GOST_hashupdate(text, (int32_t)strlen(text), &ctx);
    GOST_hashfinal(digest, &ctx);
    for (i = 0; i < 32; ++i)
        printf("%02x", digest[i]);
    printf("\n");
    return 0;
}
