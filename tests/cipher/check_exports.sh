#!/bin/sh
# The library exports exactly the eleven GOST_ names and the standard
# interface's velmoran_ names, OFB decryption is the same address as OFB
# encryption, and it needs nothing but the C library.
set -eu
lib=$1
fail=0

legacy="GOST_blockdecrypt GOST_blockencrypt GOST_cbcdecrypt GOST_cbcencrypt
GOST_cfbdecrypt GOST_cfbencrypt GOST_hashfinal GOST_hashupdate GOST_mac
GOST_ofbdecrypt GOST_ofbencrypt"
standard="velmoran_cbc_decrypt velmoran_cbc_encrypt velmoran_cfb_decrypt
velmoran_cfb_encrypt velmoran_cipher_clear velmoran_cipher_init
velmoran_cnt_crypt velmoran_ecb_decrypt velmoran_ecb_encrypt
velmoran_hash94_final velmoran_hash94_init velmoran_hash94_init_public
velmoran_hash94_update
velmoran_hmac94_final velmoran_hmac94_init velmoran_hmac94_update
velmoran_imit_final velmoran_imit_init velmoran_imit_update
velmoran_pbkdf2_hmac94 velmoran_sbox_find"
expected=$(printf '%s\n' $legacy $standard | LC_ALL=C sort)
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | LC_ALL=C sort)
if [ "$(echo $actual)" != "$(echo $expected)" ]; then
    echo "exports differ: $(echo $actual)"
    fail=1
fi

enc=$(nm -D --defined-only "$lib" | awk '$3 == "GOST_ofbencrypt" {print $1}')
dec=$(nm -D --defined-only "$lib" | awk '$3 == "GOST_ofbdecrypt" {print $1}')
if [ -z "$enc" ] || [ "$enc" != "$dec" ]; then
    echo "GOST_ofbdecrypt ($dec) is not GOST_ofbencrypt ($enc)"
    fail=1
fi

needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != "libc.so.6" ]; then
    echo "needs more than libc: $needed"
    fail=1
fi
[ $fail -eq 0 ] && echo "exports and run-time needs as expected"
exit $fail
