/*
 * velmoran.h - GOST 28147-89 block cipher (ECB, CBC, CFB, OFB, MAC) and
 * GOST R 34.11-94 hash, with the test parameter S-box set built in.
 *
 * Every buffer belongs to the caller, who guarantees its size. Keys are
 * 32 bytes, blocks and feedback registers 8 bytes, digests 32 bytes.
 * Every block and mode operation accepts output == input.
 * Valid C89/C99 and C++.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define VELMORAN_API __attribute__((visibility("default")))
#else
#define VELMORAN_API
#endif

/*
 * Hash context: 132 bytes, zero-filled by the caller before the first
 * update. Its byte layout is fixed: every integer is stored little-endian,
 * whatever the host, so a context may be copied or carried as 132 raw bytes.
 */
typedef struct GOST_hashcontext {
    uint32_t checksum[8];      /* bytes 0-31: sum of absorbed blocks mod 2^256 */
    uint32_t chain[8];         /* bytes 32-63: chaining value, digest when final */
    uint32_t bitcount[8];      /* bytes 64-95: message bits absorbed */
    unsigned char pending[32]; /* bytes 96-127: bytes not yet absorbed */
    int32_t pendingcount;      /* bytes 128-131: valid bytes in pending, 0-32 */
} GOST_hashcontext;

/* One 8-byte block under a 32-byte key. */
VELMORAN_API void GOST_blockencrypt(const void *in, void *out, const void *key);
VELMORAN_API void GOST_blockdecrypt(const void *in, void *out, const void *key);

/*
 * CBC. Encryption reads len bytes and writes len rounded up to a multiple
 * of 8 (a trailing partial block is zero-padded). Decryption reads and
 * writes len rounded up to a multiple of 8. len <= 0 does nothing.
 * iv (8 bytes) is updated to the last ciphertext block.
 */
VELMORAN_API void GOST_cbcencrypt(const void *in, void *out, int32_t len,
                                  void *iv, const void *key);
VELMORAN_API void GOST_cbcdecrypt(const void *in, void *out, int32_t len,
                                  void *iv, const void *key);

/*
 * CFB and OFB byte streams. iv (8 bytes) and *offset (0 to 7, the position
 * inside the current gamma block) carry the stream from call to call; start
 * a stream with the initialisation vector and *offset = 0. OFB is its own
 * inverse: GOST_ofbdecrypt is the same function as GOST_ofbencrypt.
 */
VELMORAN_API void GOST_cfbencrypt(const void *in, void *out, uint32_t len,
                                  void *iv, int32_t *offset, const void *key);
VELMORAN_API void GOST_cfbdecrypt(const void *in, void *out, uint32_t len,
                                  void *iv, int32_t *offset, const void *key);
VELMORAN_API void GOST_ofbencrypt(const void *in, void *out, uint32_t len,
                                  void *iv, int32_t *offset, const void *key);
VELMORAN_API void GOST_ofbdecrypt(const void *in, void *out, uint32_t len,
                                  void *iv, int32_t *offset, const void *key);

/* 64-bit MAC (imitation insert) of len bytes; len <= 0 gives 8 zero bytes. */
VELMORAN_API void GOST_mac(const void *in, int32_t len, void *mac,
                           const void *key);

/*
 * GOST R 34.11-94. Zero-fill ctx, call GOST_hashupdate any number of times,
 * then GOST_hashfinal once; a finalised context is spent. digest may be
 * NULL, in which case ctx->chain still holds the digest.
 */
VELMORAN_API void GOST_hashupdate(const void *data, int32_t len,
                                  GOST_hashcontext *ctx);
VELMORAN_API void GOST_hashfinal(void *digest, GOST_hashcontext *ctx);

#ifdef __cplusplus
}
#endif
