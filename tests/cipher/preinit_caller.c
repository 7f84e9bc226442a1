/* A caller that runs before the library's own start-up: a .preinit_array
   function runs before the constructors of every shared object, so it hashes
   "abc" through the library before the library has initialised anything.
   The digest must be the standard one all the same. */
#include <stdio.h>
#include <string.h>
#include <velmoran.h>

static unsigned char early_digest[32];

static void hash_before_startup(void) {
    GOST_hashcontext ctx;
    memset(&ctx, 0, sizeof ctx);
    GOST_hashupdate("abc", 3, &ctx);
    GOST_hashfinal(early_digest, &ctx);
}

__attribute__((section(".preinit_array"), used)) static void (*const run_early)(
    void) = hash_before_startup;

int main(void) {
    static const unsigned char want[32] = {
        0xf3, 0x13, 0x43, 0x48, 0xc4, 0x4f, 0xb1, 0xb2, 0xa2, 0x77, 0x72,
        0x9e, 0x22, 0x85, 0xeb, 0xb5, 0xcb, 0x5e, 0x0f, 0x29, 0xc9, 0x75,
        0xbc, 0x75, 0x3b, 0x70, 0x49, 0x7c, 0x06, 0xa4, 0xd5, 0x1d};
    int i;
    if (memcmp(early_digest, want, sizeof want) == 0)
        return 0;
    printf("digest of \"abc\" before start-up: ");
    for (i = 0; i < 32; ++i)
        printf("%02x", early_digest[i]);
    printf("\n");
    return 1;
}
