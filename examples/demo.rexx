/* demo.rexx - the functions of the KAPRIL package on a short text.
   Run it with libkapril.so on the loader's path:
     LD_LIBRARY_PATH=build/lib regina examples/demo.rexx */
options NOEXT_COMMANDS_AS_FUNCS   /* an unknown function is error 43 */
if RxFuncAdd('GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs') <> 0 then do
   say 'KAPRIL not found: put libkapril.so on the loader''s search path'
   exit 1
end
call GOSTLoadFuncs

key  = 'a key of up to thirty-two bytes!'   /* shorter keys are zero-padded */
iv   = 'IV 8byte'                           /* CBC, CFB and OFB take 8 bytes */
text = 'Attack at dawn'

say 'text              ' text
say 'text, hex         ' c2x(text)

/* One 8-byte block: longer data is cut, shorter data zero-padded. */
block = KAPRIL_blockencrypt(text, key)
say 'blockencrypt      ' c2x(block)
say 'blockdecrypt      ' c2x(KAPRIL_blockdecrypt(block, key))

/* CBC returns whole 8-byte blocks; decryption gives the zero padding back. */
cbc = KAPRIL_cbcencrypt(text, key, iv)
say 'cbcencrypt        ' c2x(cbc)
say 'cbcdecrypt        ' c2x(KAPRIL_cbcdecrypt(cbc, key, iv))

say 'mac               ' c2x(KAPRIL_mac(text, key))

/* Streams keep their register and offset in two variables of this
   procedure, named in the call; a stream may be split anywhere. */
reg = iv; ofs = 0
cfb = KAPRIL_cfbencrypt(left(text, 6), key, 'REG', 'OFS')
cfb = cfb || KAPRIL_cfbencrypt(substr(text, 7), key, 'REG', 'OFS')
say 'cfbencrypt (6+8)  ' c2x(cfb)
reg = iv; ofs = 0
say 'cfbdecrypt        ' c2x(KAPRIL_cfbdecrypt(cfb, key, 'REG', 'OFS'))

/* OFB: decrypt with the calls split where encryption split them. */
reg = iv; ofs = 0
ofb = KAPRIL_ofbencrypt(text, key, 'REG', 'OFS')
say 'ofbencrypt        ' c2x(ofb)
reg = iv; ofs = 0
say 'ofbdecrypt        ' c2x(KAPRIL_ofbdecrypt(ofb, key, 'REG', 'OFS'))

/* The standard interface, under a set named by OID or identifier: the
   counter mode with CryptoPro key meshing, in two pieces whose state lives
   in STATE, gives the bytes of one call; then the CryptoPro hash, in one
   call and in pieces through a state string. */
set  = 'id-Gost28147-89-CryptoPro-A-ParamSet'
key32 = left(key, 32)                       /* here keys are 32 bytes */
state = KAPRIL_encryptstart(key32, set, 'CNT', iv, 'M')
cnt = KAPRIL_encryptnext(left(text, 6), 'STATE')
cnt = cnt || KAPRIL_encryptnext(substr(text, 7), 'STATE')
drop state                                  /* it holds the key */
say 'encrypt CNT (6+8) ' c2x(cnt)
say 'same in one call  ' (cnt == KAPRIL_encrypt(text, key32, set, 'CNT', iv, 'M'))
say 'decrypt CNT       ' KAPRIL_decrypt(cnt, key32, set, 'CNT', iv, 'M')
say 'hash94 CryptoPro  ' c2x(KAPRIL_hash94('abc', '1.2.643.2.2.30.1'))
hash = KAPRIL_hash94start('1.2.643.2.2.30.1')
hash = KAPRIL_hash94continue('a', hash)
hash = KAPRIL_hash94continue('bc', hash)
say 'hash94 in pieces  ' c2x(KAPRIL_hash94final(hash))

/* The hash: an update, more data into a copy of its 132-byte context,
   then the digest. */
context = KAPRIL_hashupdate('a')
say 'hashupdate("a")   ' length(context) 'bytes of context'
context = KAPRIL_hashcontinue('bc', context)
say 'hashcontinue("bc")' length(context) 'bytes of context'
say 'hashfinal         ' c2x(KAPRIL_hashfinal(context))

call GOSTDropFuncs
