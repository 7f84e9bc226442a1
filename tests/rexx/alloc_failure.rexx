/* Run with RexxAllocateMemory failing for results longer than 256 bytes
   (failing_allocator preloaded): such calls raise error 40 and change no
   variable, while results that fit Regina's buffer are still made. */
failures = 0
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs

key = 'allocation key'
start = '12345678'
long = copies('x', 300)
iv = start; ofs = 2

calls.1 = "KAPRIL_cbcencrypt(long, key, iv)"
calls.2 = "KAPRIL_cbcencrypt(left(long, 257), key, iv)"
calls.3 = "KAPRIL_cbcdecrypt(left(long, 264), key, iv)"
calls.4 = "KAPRIL_cfbencrypt(long, key, 'IV', 'OFS')"
calls.5 = "KAPRIL_cfbdecrypt(long, key, 'IV', 'OFS')"
calls.6 = "KAPRIL_ofbencrypt(long, key, 'IV', 'OFS')"
calls.7 = "KAPRIL_ofbdecrypt(long, key, 'IV', 'OFS')"
k32 = left(key, 32)
set = '1.2.643.2.2.31.1'
st = KAPRIL_encryptstart(k32, set, 'CFB', start, 'M')
call KAPRIL_encryptnext left(long, 200), 'ST'
saved = st
/* A MAC state past 256 bytes: one that carries most of a section. */
mst = KAPRIL_imitstart(k32, set)
calls.8 = "KAPRIL_encrypt(long, k32, set, 'CNT', start)"
calls.9 = "KAPRIL_decrypt(long, k32, set, 'CFB', start, 'M')"
calls.10 = "KAPRIL_encryptnext(long, 'ST')"
calls.11 = "KAPRIL_imitcontinue(long, mst)"
calls.12 = "KAPRIL_pbkdf2('password', 'salt', 1, 257, '1.2.643.2.2.30.1')"
/* An HMAC state is 348 bytes. */
calls.13 = "KAPRIL_hmac94start(key, '1.2.643.2.2.30.1')"
calls.0 = 13
do i = 1 to calls.0
   call check calls.i, raised(calls.i), 40
   call check calls.i 'register', iv, start
   call check calls.i 'offset', ofs, 2
   call check calls.i 'state', st, saved
end

/* 256 bytes fit the interpreter's buffer: nothing is allocated. */
call check 'cbc 256', length(KAPRIL_cbcencrypt(left(long, 256), key, iv)), 256
call check 'cbc 250', length(KAPRIL_cbcencrypt(left(long, 250), key, iv)), 256
call check 'cfb 256', length(KAPRIL_cfbencrypt(left(long, 256), key, 'IV',,
           'OFS')), 256
call check 'cfb 256 offset', ofs, 2
call check 'mac', length(KAPRIL_mac(long, key)), 8
call check 'hash', length(KAPRIL_hashfinal(KAPRIL_hashupdate(long))), 32
call check 'next 256', length(KAPRIL_encryptnext(left(long, 256), 'ST')), 256
call check 'next 256 state', st \== saved, 1
call check 'imit', length(KAPRIL_imit(long, k32, set)), 4
/* A hash state is 204 bytes. */
call check 'hash94 in pieces', KAPRIL_hash94final(KAPRIL_hash94continue(long,,
           KAPRIL_hash94start(set))), KAPRIL_hash94(long, set)
call check 'pbkdf2 256', length(KAPRIL_pbkdf2('p', 's', 1, 256,,
           '1.2.643.2.2.30.1')), 256

if failures = 0 then say 'alloc_failure: all passed'
exit failures \= 0
