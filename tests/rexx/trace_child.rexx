/* Run by trace.rexx, which examines its standard output: calls of every
   function, and no output of its own. */
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs
key = 'trace key'
/* Functions that never write, whatever KAPRIL_TRACE says. */
call KAPRIL_blockencrypt 'block', key
call KAPRIL_blockdecrypt 'block', key
call KAPRIL_cbcdecrypt KAPRIL_cbcencrypt(copies('c', 300), key, 'ABCDEFGH'),,
     key, 'ABCDEFGH'
call KAPRIL_mac 'mac', key
call KAPRIL_hashfinal KAPRIL_hashupdate('hash')
set = '1.2.643.2.2.31.1'; k32 = left(key, 32)
call KAPRIL_decrypt KAPRIL_encrypt('hello', k32, set, 'CFB', 'ABCDEFGH', 'M'),,
     k32, set, 'CFB', 'ABCDEFGH', 'M'
st = KAPRIL_encryptstart(k32, set, 'CNT', 'ABCDEFGH')
call KAPRIL_encryptnext 'hello', 'ST'
st = KAPRIL_decryptstart(k32, set, 'ECB')
call KAPRIL_decryptnext '8 bytes!', 'ST'
call KAPRIL_imitfinal KAPRIL_imitcontinue('mac', KAPRIL_imitstart(k32, set))
call KAPRIL_imit 'mac', k32, set
call KAPRIL_hash94 'hash', set
call KAPRIL_hmac94 'hash', key, set
call KAPRIL_pbkdf2 'password', 'salt', 2, 40, '1.2.643.2.2.30.1'
st = KAPRIL_encryptstart(k32, 'Magma', 'CTR', 'ABCD', 'A')
call KAPRIL_encryptnext 'hello', 'ST'
call KAPRIL_decrypt KAPRIL_encrypt('hello', k32, 'Magma', 'OFB', 'ABCDEFGH'),,
     k32, 'Magma', 'OFB', 'ABCDEFGH'
call KAPRIL_cmacfinal KAPRIL_cmaccontinue('mac', KAPRIL_cmacstart(k32, 'Magma'))
call KAPRIL_cmac 'mac', k32, set
call KAPRIL_mgmdecrypt KAPRIL_mgmencrypt('hello', k32, 'nonce 8!', 'ad'),,
     k32, 'nonce 8!', 'ad'
iv = 'ABCDEFGH'; ofs = 0
call KAPRIL_cfbencrypt 'hello', key, 'IV', 'OFS'
/* A register with a zero byte, longer than 8, and offset text as fetched. */
reg.1 = '00'x'BCDEFGHIJ'; p = ' 7'
call KAPRIL_cfbencrypt 'hello', key, 'REG.1', 'P'
iv = 'ABCDEFGH'; ofs = 0
call KAPRIL_cfbdecrypt 'hello', key, 'IV', 'OFS'
call KAPRIL_ofbencrypt 'hello', key, 'IV', 'OFS'
call KAPRIL_ofbdecrypt 'hello', key, 'IV', 'OFS'
/* Refused after the fetch: offset out of range. */
signal on syntax
ofs = 9
call KAPRIL_cfbencrypt 'hello', key, 'IV', 'OFS'
exit 1
syntax:
exit 0
