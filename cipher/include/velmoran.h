/*
 * velmoran.h - GOST 28147-89 block cipher (ECB, CBC, CFB, OFB, MAC) and
 * GOST R 34.11-94 hash, with the test parameter S-box set built in (the
 * GOST_ functions), the standard interface over every standard S-box set
 * (the velmoran_ functions), and Magma with its GOST R 34.13-2015 modes,
 * CTR-ACPKM, MGM and CMAC.
 *
 * Every buffer belongs to the caller, who guarantees its size. Keys are
 * 32 bytes, blocks and feedback registers 8 bytes, digests 32 bytes.
 * Every block and mode operation accepts output == input.
 * Valid C89/C99 and C++.
 */
#pragma once

#include <stddef.h>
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
    uint32_t checksum[8]; /* bytes 0-31: sum of absorbed blocks mod 2^256 */
    uint32_t chain[8];    /* bytes 32-63: chaining value, digest when final */
    uint32_t bitcount[8]; /* bytes 64-95: message bits absorbed */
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

/*
 * The standard interface, the velmoran_ functions, under one contract:
 * - Every function returns 0, or -1 for a bad argument, and then writes
 *   nothing. A NULL context, or a NULL pointer where bytes are needed, is a
 *   bad argument. The set lookups, which return a pointer (NULL when there
 *   is none), are the only exception.
 * - Contexts are opaque storage of a fixed size, allocated by the caller
 *   anywhere (stack, heap, static). Each kind has one life cycle: init sets
 *   it up; final, where the kind has one, writes the result and wipes the
 *   context; after final, and on a context never set up (all zero bytes),
 *   every call but init returns -1. A context may be copied to fork a
 *   stream. The clear functions wipe a context, accept NULL and return 0.
 * - Output may be the same storage as any input; other partial overlaps of
 *   an output with an input are not supported.
 */

#define VELMORAN_KEY_BYTES 32    /* every key */
#define VELMORAN_BLOCK_BYTES 8   /* a block, an IV, the IMIT's longest MAC */
#define VELMORAN_HASH94_BYTES 32 /* a GOST R 34.11-94 digest */
#define VELMORAN_HMAC94_BYTES 32 /* an HMAC_GOSTR3411 MAC */
#define VELMORAN_IMIT_MAX_BYTES 8
#define VELMORAN_SBOX_COUNT 8 /* the sets velmoran_sbox_at knows */

/*
 * An S-box set. velmoran_sbox_find takes an OID ("1.2.643.2.2.31.1") or an
 * RFC 4357 / RFC 7836 identifier ("id-Gost28147-89-CryptoPro-A-ParamSet"),
 * matched exactly (case and all), and returns the set, in static storage,
 * or NULL for any other name and for NULL. velmoran_sbox_at(i) is the i-th
 * of the VELMORAN_SBOX_COUNT sets (the built-in set first), NULL past the
 * end; velmoran_sbox_oid and velmoran_sbox_name give a set's OID and
 * identifier. Wherever a set is taken, NULL means the built-in
 * id-GostR3411-94-TestParamSet, the GOST_ functions' set.
 */
typedef struct velmoran_sbox velmoran_sbox;
VELMORAN_API const velmoran_sbox *velmoran_sbox_find(const char *name);
VELMORAN_API const velmoran_sbox *velmoran_sbox_at(size_t i);
VELMORAN_API const char *velmoran_sbox_oid(const velmoran_sbox *s);
VELMORAN_API const char *velmoran_sbox_name(const velmoran_sbox *s);

/*
 * 0 when the n bytes at a and b are equal, else -1 (and -1 for a NULL
 * pointer with n > 0), in a time that depends on n alone: for comparing
 * MACs.
 */
VELMORAN_API int velmoran_verify(const void *a, const void *b, size_t n);

/*
 * CryptoPro key meshing (RFC 4357): after every 1024 bytes the key becomes
 * its own ECB decryption of a fixed constant, and the mode's current block
 * (the CFB feedback register, the counter) its encryption under the new
 * key. It applies to CFB, the counter mode and the IMIT; ECB and CBC take
 * the flag and do not mesh.
 */
#define VELMORAN_KEY_MESHING 1u

/* Opaque storage of a context: the size is fixed here, the alignment fits
 * any of the library's fields. */
typedef struct velmoran_cipher {
    union {
        unsigned char bytes[128];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_cipher;

/*
 * Sets up c with set s, the 32-byte key and the 8-byte IV (NULL: zero).
 * flags is 0 or VELMORAN_KEY_MESHING. The first mode call (ECB, CBC, CFB
 * or the counter mode) fixes c's mode: a call of another mode returns -1
 * until c is set up again.
 */
VELMORAN_API int velmoran_cipher_init(velmoran_cipher *c,
                                      const velmoran_sbox *s, const void *key32,
                                      const void *iv8, unsigned flags);
VELMORAN_API int velmoran_cipher_clear(velmoran_cipher *c);

/* ECB and CBC: len must be a multiple of 8. CBC chains the IV in c from
 * call to call. */
VELMORAN_API int velmoran_ecb_encrypt(velmoran_cipher *c, const void *in,
                                      void *out, size_t len);
VELMORAN_API int velmoran_ecb_decrypt(velmoran_cipher *c, const void *in,
                                      void *out, size_t len);
VELMORAN_API int velmoran_cbc_encrypt(velmoran_cipher *c, const void *in,
                                      void *out, size_t len);
VELMORAN_API int velmoran_cbc_decrypt(velmoran_cipher *c, const void *in,
                                      void *out, size_t len);

/* CFB (64-bit feedback) over any length; any split of a stream into calls
 * gives the bytes of one call. */
VELMORAN_API int velmoran_cfb_encrypt(velmoran_cipher *c, const void *in,
                                      void *out, size_t len);
VELMORAN_API int velmoran_cfb_decrypt(velmoran_cipher *c, const void *in,
                                      void *out, size_t len);

/*
 * The standard's gamma (counter) mode, its own inverse: the IV is encrypted
 * once into the counter; for each block the counter's first word adds
 * 0x01010101 modulo 2^32, its second 0x01010104 modulo 2^32 - 1, and the
 * gamma is the counter's encryption. Any split gives the bytes of one call.
 */
VELMORAN_API int velmoran_cnt_crypt(velmoran_cipher *c, const void *in,
                                    void *out, size_t len);

/*
 * The key of the next section of a stream under VELMORAN_KEY_MESHING: the
 * 32-byte key's own ECB decryption of the meshing constant, under set s
 * (NULL: the built-in set), written to next32 (which may be key32). With
 * it a caller that keeps a stream's key and position can go on from any
 * section's start.
 */
VELMORAN_API int velmoran_mesh_key(const velmoran_sbox *s, const void *key32,
                                   void *next32);

/*
 * IMIT, the standard's 16-round MAC, as libgcrypt's GOST28147_IMIT: the
 * state starts as the IV (NULL: zero), a trailing partial block is
 * zero-padded, and a message of one block is followed by a zero block.
 * velmoran_imit_final writes the first maclen (1 to 8) bytes.
 */
typedef struct velmoran_imit {
    union {
        unsigned char bytes[128];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_imit;

VELMORAN_API int velmoran_imit_init(velmoran_imit *m, const velmoran_sbox *s,
                                    const void *key32, const void *iv8,
                                    unsigned flags);
VELMORAN_API int velmoran_imit_update(velmoran_imit *m, const void *data,
                                      size_t len);
VELMORAN_API int velmoran_imit_final(velmoran_imit *m, void *mac,
                                     size_t maclen);
VELMORAN_API int velmoran_imit_clear(velmoran_imit *m);

/*
 * GOST R 34.11-94 under a chosen S-box set (the CryptoPro set
 * "1.2.643.2.2.30.1" is the one in common use): init, any number of
 * updates of any length, then final, which writes the 32-byte digest.
 */
typedef struct velmoran_hash94 {
    union {
        unsigned char bytes[256];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_hash94;

VELMORAN_API int velmoran_hash94_init(velmoran_hash94 *h,
                                      const velmoran_sbox *s);
/*
 * For public data only: starts a hash as velmoran_hash94_init does, but
 * update and final then run a faster kernel whose table lookups are
 * indexed by the data, so it is NOT constant-time. Use it where anyone may
 * know the message (the digest of a published file, say), never for a
 * secret; see SECURITY.md.
 */
VELMORAN_API int velmoran_hash94_init_public(velmoran_hash94 *h,
                                             const velmoran_sbox *s);
VELMORAN_API int velmoran_hash94_update(velmoran_hash94 *h, const void *data,
                                        size_t len);
VELMORAN_API int velmoran_hash94_final(velmoran_hash94 *h, void *digest32);
VELMORAN_API int velmoran_hash94_clear(velmoran_hash94 *h);

/*
 * A live context as VELMORAN_HASH94_STATE_BYTES bytes of a fixed layout,
 * and back, for a caller that carries a hash from one process or call to
 * another in a store of its own (a REXX procedure hashing a file in
 * pieces). The layout holds no pointer: the tag "V94S", a version, the
 * set's index, the kind, the pending count, then the chaining value, the
 * checksum, the bit count (words little-endian) and the pending bytes.
 * save writes exactly that many bytes (len must be at least that) and
 * leaves h as it is; restore sets h up from them, -1 for anything save
 * could not have written. What the bytes hold is as secret as the message
 * hashed so far.
 */
#define VELMORAN_HASH94_STATE_BYTES 136
VELMORAN_API int velmoran_hash94_save(const velmoran_hash94 *h, void *state,
                                      size_t len);
VELMORAN_API int velmoran_hash94_restore(velmoran_hash94 *h, const void *state,
                                         size_t len);

/*
 * Multi-buffer hashing, for a caller with many messages at once (a
 * checksum tool with many files): velmoran_hash94_update(h[i], data[i],
 * len) for each i < count, the messages' whole blocks stepped side by side
 * where this CPU has a multi-buffer kernel and enough contexts share a
 * set. The contexts are distinct, at most VELMORAN_HASH94_MULTI_MAX, and
 * may differ in set, in kind (init or init_public) and in bytes pending.
 * The side-by-side steps are constant-time, so the call is as
 * constant-time as the contexts' own updates. -1, with no context
 * changed, for count above the maximum, a NULL h or data with count above
 * 0, a context NULL, not live or listed twice, or a NULL data[i] with len
 * above 0.
 */
#define VELMORAN_HASH94_MULTI_MAX 16
VELMORAN_API int velmoran_hash94_multi_update(velmoran_hash94 *const *h,
                                              const void *const *data,
                                              size_t count, size_t len);

/*
 * HMAC (RFC 2104) over GOST R 34.11-94 with its 32-byte block, RFC 4357's
 * HMAC_GOSTR3411; a key longer than 32 bytes is hashed first (key may be
 * NULL when keylen is 0). final writes the 32-byte MAC.
 */
typedef struct velmoran_hmac94 {
    union {
        unsigned char bytes[512];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_hmac94;

VELMORAN_API int velmoran_hmac94_init(velmoran_hmac94 *m,
                                      const velmoran_sbox *s, const void *key,
                                      size_t keylen);
VELMORAN_API int velmoran_hmac94_update(velmoran_hmac94 *m, const void *data,
                                        size_t len);
VELMORAN_API int velmoran_hmac94_final(velmoran_hmac94 *m, void *mac32);
VELMORAN_API int velmoran_hmac94_clear(velmoran_hmac94 *m);

/*
 * As velmoran_hash94_save and _restore, for an HMAC context: the tag
 * "V9HS", a version, then its inner and outer hash states as
 * velmoran_hash94_save writes them. The outer state is made from the key:
 * the bytes are as secret as the key.
 */
#define VELMORAN_HMAC94_STATE_BYTES (8 + 2 * VELMORAN_HASH94_STATE_BYTES)
VELMORAN_API int velmoran_hmac94_save(const velmoran_hmac94 *m, void *state,
                                      size_t len);
VELMORAN_API int velmoran_hmac94_restore(velmoran_hmac94 *m, const void *state,
                                         size_t len);

/*
 * PBKDF2 (RFC 2898, RFC 4357 section 4) with HMAC_GOSTR3411: outlen bytes
 * derived from the password and the salt in `iterations` rounds. -1 for 0
 * iterations, an outlen of 0 or above (2^32 - 1) * 32, a NULL out, or a
 * NULL pass or salt with a length above 0. out may be the same storage as
 * pass or salt.
 */
VELMORAN_API int velmoran_pbkdf2_hmac94(const velmoran_sbox *s,
                                        const void *pass, size_t passlen,
                                        const void *salt, size_t saltlen,
                                        uint32_t iterations, void *out,
                                        size_t outlen);

/*
 * Magma (GOST R 34.12-2015, RFC 8891): this cipher under the
 * id-tc26-gost-28147-param-Z set with big-endian byte conventions, and its
 * GOST R 34.13-2015 modes. velmoran_magma_init sets up c with the 32-byte
 * key and an IV whose length picks the modes that may run:
 * - ivlen 0: ECB (iv may be NULL);
 * - ivlen VELMORAN_MAGMA_CTR_IV_BYTES (4, n/2 bits): CTR, the counter
 *   block IV || 00000000 plus 1 modulo 2^64 per block;
 * - ivlen 8 z with z from 1 to 8: OFB, CBC and CFB over a register of
 *   m = 64 z bits whose first value is the IV (z = 1: the usual modes).
 * flags is 0, or VELMORAN_ACPKM for CTR-ACPKM (CTR only): the key changes
 * after every section of VELMORAN_ACPKM_SECTION_BYTES bytes, as
 * R 1323565.1.017-2018 and RFC 8645 say. Any other ivlen or flags, or a
 * NULL c, key32 or (with ivlen > 0) iv, returns -1.
 * A mode call on a context whose IV length does not fit the mode returns
 * -1; the first mode call fixes the mode, as for velmoran_cipher.
 */
#define VELMORAN_ACPKM 2u
#define VELMORAN_MAGMA_CTR_IV_BYTES 4
#define VELMORAN_MAGMA_MAX_IV_BYTES 64 /* the longest register, 8 blocks */
#define VELMORAN_ACPKM_SECTION_BYTES 1024
#define VELMORAN_MAGMA_MAC_BYTES 8 /* the longest MAC and CMAC */
#define VELMORAN_MGM_NONCE_BYTES 8
#define VELMORAN_MGM_MIN_TAG_BYTES 4
#define VELMORAN_MGM_MAX_TAG_BYTES 8

typedef struct velmoran_magma {
    union {
        unsigned char bytes[256];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_magma;

VELMORAN_API int velmoran_magma_init(velmoran_magma *c, const void *key32,
                                     const void *iv, size_t ivlen,
                                     unsigned flags);
VELMORAN_API int velmoran_magma_clear(velmoran_magma *c);

/* ECB and CBC: len must be a multiple of 8; CBC carries its register from
 * call to call. */
VELMORAN_API int velmoran_magma_ecb_encrypt(velmoran_magma *c, const void *in,
                                            void *out, size_t len);
VELMORAN_API int velmoran_magma_ecb_decrypt(velmoran_magma *c, const void *in,
                                            void *out, size_t len);
VELMORAN_API int velmoran_magma_cbc_encrypt(velmoran_magma *c, const void *in,
                                            void *out, size_t len);
VELMORAN_API int velmoran_magma_cbc_decrypt(velmoran_magma *c, const void *in,
                                            void *out, size_t len);

/* CFB (s = n = 64 bits), OFB and CTR over any length; any split of a
 * stream into calls gives the bytes of one call. OFB and CTR are their own
 * inverses. */
VELMORAN_API int velmoran_magma_cfb_encrypt(velmoran_magma *c, const void *in,
                                            void *out, size_t len);
VELMORAN_API int velmoran_magma_cfb_decrypt(velmoran_magma *c, const void *in,
                                            void *out, size_t len);
VELMORAN_API int velmoran_magma_ofb_crypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len);
VELMORAN_API int velmoran_magma_ctr_crypt(velmoran_magma *c, const void *in,
                                          void *out, size_t len);

/*
 * The key of the next section of a CTR-ACPKM stream: the Magma encryption
 * of D = 80 81 .. 9f under the 32-byte key, written to next32 (which may
 * be key32).
 */
VELMORAN_API int velmoran_magma_acpkm_key(const void *key32, void *next32);

/*
 * The GOST R 34.13-2015 MAC with Magma (OMAC1): init, any number of
 * updates, then final, which writes the first maclen (1 to 8) bytes.
 */
typedef struct velmoran_magma_mac {
    union {
        unsigned char bytes[128];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_magma_mac;

VELMORAN_API int velmoran_magma_mac_init(velmoran_magma_mac *m,
                                         const void *key32);
VELMORAN_API int velmoran_magma_mac_update(velmoran_magma_mac *m,
                                           const void *data, size_t len);
VELMORAN_API int velmoran_magma_mac_final(velmoran_magma_mac *m, void *mac,
                                          size_t maclen);
VELMORAN_API int velmoran_magma_mac_clear(velmoran_magma_mac *m);

/*
 * MGM (RFC 9058) with Magma, an AEAD in one call: encrypts len bytes from
 * in to out and writes a taglen-byte tag (4 to 8) over the adlen bytes of
 * associated data and the ciphertext. The 8-byte nonce must have its top
 * bit clear; adlen and len are below 2^29 (their bit lengths take 32 bits
 * each). Decryption checks the tag first, in constant time, and returns -1,
 * writing nothing, when it does not match.
 */
VELMORAN_API int velmoran_magma_mgm_encrypt(const void *key32,
                                            const void *nonce8, const void *ad,
                                            size_t adlen, const void *in,
                                            void *out, size_t len, void *tag,
                                            size_t taglen);
VELMORAN_API int velmoran_magma_mgm_decrypt(const void *key32,
                                            const void *nonce8, const void *ad,
                                            size_t adlen, const void *in,
                                            void *out, size_t len,
                                            const void *tag, size_t taglen);

/*
 * CMAC (OMAC1) over GOST 28147-89 in this library's byte conventions, with
 * any set (NULL: the built-in set, with which it is libgcrypt's
 * GCRY_MAC_CMAC_GOST28147): init, updates, final with maclen 1 to 8.
 */
typedef struct velmoran_cmac {
    union {
        unsigned char bytes[128];
        uint64_t align;
        void *pointer;
    } opaque;
} velmoran_cmac;

VELMORAN_API int velmoran_cmac_init(velmoran_cmac *m, const velmoran_sbox *s,
                                    const void *key32);
VELMORAN_API int velmoran_cmac_update(velmoran_cmac *m, const void *data,
                                      size_t len);
VELMORAN_API int velmoran_cmac_final(velmoran_cmac *m, void *mac,
                                     size_t maclen);
VELMORAN_API int velmoran_cmac_clear(velmoran_cmac *m);

#ifdef __cplusplus
}
#endif
