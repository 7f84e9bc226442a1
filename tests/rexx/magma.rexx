/* KAPRIL under Regina: Magma's modes, its MAC, MGM and CMAC over GOST
   28147-89, against the GOST R 34.13-2015 and RFC 9058 examples, libgcrypt
   (the oracle program, first argument) and the OpenSSL GOST engine (the
   openssl command, second; files in the folder given third), in pieces
   against one call, and the calls that raise error 40. */
parse arg gcrypt_program openssl_program scratch
if scratch = '' then do
   say 'usage: regina magma.rexx GCRYPT_ORACLE OPENSSL SCRATCH_DIR'
   exit 2
end
failures = 0
call random , , 20
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs

/* ---- The examples of GOST R 34.13-2015 (A.2) and RFC 8891. */
k = x2c('ffeeddccbbaa99887766554433221100f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff')
p = x2c('92def06b3c130a59db54c704f8189d204a98fb2e67a8024c8912409b17b57e41')
iv2 = x2c('1234567890abcdef234567890abcdef1')
iv3 = iv2 || x2c('34567890abcdef12')
call check 'block', KAPRIL_encrypt(x2c('fedcba9876543210'), k, 'Magma', 'ECB'),,
           x2c('4ee901e5c2d8ca3d')
examples.1 = 'ECB - 2b073f0494f372a0de70e715d3556e4811d8d9e9eacfbc1e7c68260996c67efb'
examples.2 = 'CTR 12345678 4e98110c97b7b93c3e250d93d6e85d69136d868807b2dbef568eb680ab52a12d'
examples.3 = 'OFB' c2x(iv2) 'db37e0e266903c830d46644c1f9a089ca0f83062430e327ec824efb8bd4fdb05'
examples.4 = 'CBC' c2x(iv3) '96d1b05eea683919aff76129abb937b95058b4a1c4bc001920b78b1a7cd7e667'
examples.5 = 'CFB' c2x(iv2) 'db37e0e266903c830d46644c1f9a089c24bdd2035315d38bbcc0321421075505'
examples.0 = 5
do e = 1 to examples.0
   parse var examples.e mode v want
   if v = '-' then v = ''
   enc = KAPRIL_encrypt(p, k, 'magma', mode, x2c(v))
   call check 'example' mode, enc, x2c(want)
   call check 'example' mode 'decrypt', KAPRIL_decrypt(enc, k, 'MAGMA', mode,,
              x2c(v)), p
end
call check 'example MAC', KAPRIL_cmac(p, k, 'Magma', 4), x2c('154e7210')
call check 'example MAC 64', KAPRIL_cmac(p, k, 'Magma'), x2c('154e72102030c5bb')

/* RFC 9058's two MGM examples, and what decryption refuses. */
a1 = x2c('0101010101010101020202020202020203030303030303030404040404040404',
         '0505050505050505ea')
p1 = x2c('ffeeddccbbaa99881122334455667700 8899aabbcceeff0a0011223344556677',
         '99aabbcceeff0a0011223344556677 88aabbcceeff0a00112233445566778899aabbcc')
n1 = x2c('12def06b3c130a59')
c1 = x2c('c795066c5f9ea03b85113342459185ae1f2e00d6bf2b785d940470b8bb9c8e7d',
         '9a5dd3731f7ddc70ec27cb0ace6fa57670f65c646abb75d547aa37c3bcb5c34e03bb9c',
         'a7928069aa10fd10')
call check 'MGM example 1', KAPRIL_mgmencrypt(p1, k, n1, a1), c1
call check 'MGM example 1 decrypt', KAPRIL_mgmdecrypt(c1, k, n1, a1), p1
k2 = x2c('99aabbccddeeff0011223344556677fedcba98765432100123456789abcdef88')
n2 = x2c('0077665544332211')
c2 = x2c('6a95e1426b259d4e334ee270450bec9e')
call check 'MGM example 2', KAPRIL_mgmencrypt(x2c('22334455667700ff'), k2, n2,,
           ''), c2
call check 'MGM example 2 decrypt', KAPRIL_mgmdecrypt(c2, k2, n2, ''),,
           x2c('22334455667700ff')
call check 'MGM tag of 4', KAPRIL_mgmencrypt(p1, k, n1, a1, 4),,
           left(c1, length(p1) + 4)
call check 'MGM tag of 4 decrypt', KAPRIL_mgmdecrypt(left(c1, length(p1) + 4),,
           k, n1, a1, 4), p1
call check 'MGM nothing', KAPRIL_mgmdecrypt(KAPRIL_mgmencrypt('', k, n1, ''),,
           k, n1, ''), ''
flipped_c = overlay(bitxor(left(c1, 1), '01'x), c1)
flipped_t = overlay(bitxor(right(c1, 1), '80'x), c1, length(c1))
flipped_a = overlay(bitxor(left(a1, 1), '01'x), a1)
high_nonce = bitor(n1, '80'x)
refused.1 = "KAPRIL_mgmdecrypt(flipped_c, k, n1, a1)"
refused.2 = "KAPRIL_mgmdecrypt(flipped_t, k, n1, a1)"
refused.3 = "KAPRIL_mgmdecrypt(c1, k, n1, flipped_a)"
refused.4 = "KAPRIL_mgmdecrypt(c1, k, n1, a1, 4)"
refused.5 = "KAPRIL_mgmdecrypt(left(c1, 7), k, n1, a1)"
refused.6 = "KAPRIL_mgmencrypt(p1, k, high_nonce, a1)"
refused.7 = "KAPRIL_mgmencrypt(p1, k, left(n1, 7), a1)"
refused.8 = "KAPRIL_mgmencrypt(p1, left(k, 31), n1, a1)"
refused.9 = "KAPRIL_mgmencrypt(p1, k, n1, a1, 3)"
refused.10 = "KAPRIL_mgmencrypt(p1, k, n1, a1, 9)"
refused.11 = "KAPRIL_mgmencrypt(p1, k, n1)"
refused.12 = "KAPRIL_mgmencrypt(p1, k, n1, , 8)"
refused.0 = 12
do i = 1 to refused.0
   call check refused.i, raised(refused.i), 40
end

/* ---- The engine: magma-ctr, magma-ctr-acpkm (around its 1024-byte
   sections), magma-cbc (a register of one block) and magma-mac. */
key = bytes(32)
lengths = '1 8 1023 1024 1025 3000'
do l = 1 to words(lengths)
   data = bytes(word(lengths, l)); iv = bytes(4)
   call check 'CTR' length(data), KAPRIL_encrypt(data, key, 'Magma', 'CTR', iv),,
              engine('enc -engine gost -magma-ctr -K' c2x(key) '-iv' c2x(iv), data)
   call check 'CTR-ACPKM' length(data), KAPRIL_encrypt(data, key, 'Magma', 'CTR',,
              iv, 'A'), engine('enc -engine gost -magma-ctr-acpkm -K' c2x(key),
              '-iv' c2x(iv), data)
   text = engine('dgst -engine gost -mac magma-mac -macopt hexkey:'c2x(key), data)
   call check 'MAC' length(data), c2x(KAPRIL_cmac(data, key, 'Magma')),,
              translate(substr(text, pos('= ', text) + 2, 16))
   whole = left(data, length(data) % 8 * 8)
   if whole \== '' then do
      iv = bytes(8)
      call check 'CBC' length(whole), KAPRIL_encrypt(whole, key, 'Magma', 'CBC',,
                 iv), engine('enc -engine gost -magma-cbc -nopad -K' c2x(key),
                 '-iv' c2x(iv), whole)
   end
end

/* ---- CMAC over GOST 28147-89 with the built-in set is libgcrypt's
   GCRY_MAC_CMAC_GOST28147. */
lengths = '0 5 8 13 16 100 1030'
do l = 1 to words(lengths)
   data = bytes(word(lengths, l))
   want = gcrypt('cmac', key, data)
   call check 'CMAC' length(data), KAPRIL_cmac(data, key, '1.2.643.2.2.30.0'), want
   call check 'CMAC' length(data) 'length 3', KAPRIL_cmac(data, key,,
              'id-GostR3411-94-TestParamSet', 3), left(want, 3)
end

/* ---- Pieces give the bytes of one call, at fixed splits around blocks
   and 1024-byte sections and at random ones. */
cuts.1 = '1 7 1016 1'
cuts.2 = '1024 1024'
cuts.3 = '1023 2 1023 1'
cuts.4 = '0 3 0 2100'
cuts.5 = '8 8 8 8 2000'
cuts.0 = 5
text = bytes(3100)
modes = 'ECB CBC CBC CFB CFB OFB OFB CTR CTR'
ivs = '0 8 24 8 16 8 64 4 4'
options = '. . . . . . . . A'
do m = 1 to words(modes)
   mode = word(modes, m); o = strip(word(options, m), , '.')
   v = bytes(word(ivs, m))
   data = text
   if mode = 'ECB' | mode = 'CBC' then data = left(text, 3096)
   whole = KAPRIL_encrypt(data, key, 'Magma', mode, v, o)
   do c = 1 to cuts.0 + 6
      unit = 1
      if mode = 'ECB' | mode = 'CBC' then unit = 8
      if c > cuts.0 then cut = random_cuts(unit)
      else if unit = 8 then cut = '8 1016 1024 0 16'
      else cut = cuts.c
      label = 'Magma' mode length(v) o 'pieces' cut
      st = KAPRIL_encryptstart(key, 'Magma', mode, v, o)
      call check label, pieces('KAPRIL_encryptnext', data, cut), whole
      st = KAPRIL_decryptstart(key, 'Magma', mode, v, o)
      call check label 'decrypt', pieces('KAPRIL_decryptnext', whole, cut), data
   end
end
/* CMAC and Magma's MAC in pieces, messages short and long. */
lengths = '0 1 8 9 16 17 1030'
ciphers = 'Magma 1.2.643.2.2.31.1'
do l = 1 to words(lengths)
   message = left(text, word(lengths, l))
   do ci = 1 to words(ciphers)
      cipher = word(ciphers, ci)
      whole = KAPRIL_cmac(message, key, cipher, 8)
      do c = 1 to cuts.0 + 4
         if c > cuts.0 then cut = random_cuts(1)
         else cut = cuts.c
         ctx = KAPRIL_cmacstart(key, cipher, 8)
         rest = message
         do i = 1 to words(cut)
            n = min(word(cut, i), length(rest))
            ctx = KAPRIL_cmaccontinue(left(rest, n), ctx)
            rest = substr(rest, n + 1)
         end
         ctx = KAPRIL_cmaccontinue(rest, ctx)
         call check 'cmac' cipher length(message) 'pieces' cut,,
                    KAPRIL_cmacfinal(ctx), whole
      end
   end
end

/* ---- Calls that raise error 40 and change nothing. */
st = KAPRIL_encryptstart(key, 'Magma', 'OFB', bytes(16))
cst = KAPRIL_cmacstart(key, 'Magma')
ist = KAPRIL_imitstart(key, '1.2.643.2.2.31.1')
k31 = left(key, 31)
bad.1  = "KAPRIL_encrypt('data', key, 'Magma', 'CNT', bytes(8))"
bad.2  = "KAPRIL_encrypt('data', key, 'Magma', 'CFB', bytes(8), 'M')"
bad.3  = "KAPRIL_encrypt('data', key, 'Magma', 'CTR', bytes(8))"
bad.4  = "KAPRIL_encrypt('data', key, 'Magma', 'CTR', bytes(4), 'M')"
bad.5  = "KAPRIL_encrypt('data', key, 'Magma', 'OFB', bytes(12))"
bad.6  = "KAPRIL_encrypt('data', key, 'Magma', 'CBC', bytes(72))"
bad.7  = "KAPRIL_encrypt('12345678', key, 'Magma', 'ECB', bytes(8))"
bad.8  = "KAPRIL_encrypt('1234567', key, 'Magma', 'CBC', bytes(8))"
bad.9  = "KAPRIL_encrypt('data', key, 'Magma', 'CFB', bytes(8), 'A')"
bad.10 = "KAPRIL_encrypt('data', key, '1.2.643.2.2.31.1', 'OFB', bytes(8))"
bad.11 = "KAPRIL_encrypt('data', key, '1.2.643.2.2.31.1', 'CTR', bytes(4), 'A')"
bad.12 = "KAPRIL_encrypt('data', k31, 'Magma', 'CTR', bytes(4))"
bad.13 = "KAPRIL_encrypt('data', key, 'Magma ', 'CTR', bytes(4))"
bad.14 = "KAPRIL_encrypt('data', key, 'Magma', 'OFB')"
bad.15 = "KAPRIL_cmac('data', key, 'Magma', 0)"
bad.16 = "KAPRIL_cmac('data', key, 'Magma', 9)"
bad.17 = "KAPRIL_cmac('data', key)"
bad.18 = "KAPRIL_cmac('data', k31, 'Magma')"
bad.19 = "KAPRIL_cmac('data', key, 'no such set')"
bad.20 = "KAPRIL_cmacfinal(ist)"
bad.21 = "KAPRIL_imitfinal(cst)"
bad.22 = "KAPRIL_cmaccontinue('data', st)"
bad.23 = "KAPRIL_cmacstart(key, 'Magma', 8, 'x')"
bad.24 = "KAPRIL_imit('data', key, 'Magma')"
bad.25 = "KAPRIL_hash94('data', 'Magma')"
bad.26 = "KAPRIL_encryptnext('data', 'CST')"
bad.0 = 26
do i = 1 to bad.0
   saved = st cst ist
   call check bad.i, raised(bad.i), 40
   call check bad.i 'states', st cst ist, saved
end

/* Every byte of a Magma CFB state and of a MAC state changed in turn. */
st = KAPRIL_encryptstart(key, 'Magma', 'CFB', bytes(24))
call KAPRIL_encryptnext left(text, 1003), 'ST'
good = st
do i = 1 to length(good)
   st = overlay(bitxor(substr(good, i, 1), '01'x), good, i)
   damaged = st
   call check 'Magma state byte' i, raised("KAPRIL_encryptnext('abc', 'ST')"), 40
   call check 'Magma state byte' i 'kept', st, damaged
end
cgood = KAPRIL_cmaccontinue(left(text, 21), KAPRIL_cmacstart(key, 'Magma'))
do i = 1 to length(cgood)
   cst = overlay(bitxor(substr(cgood, i, 1), '80'x), cgood, i)
   call check 'cmac state byte' i, raised("KAPRIL_cmacfinal(cst)"), 40
end
/* Forged with a fresh check value: a register of 9 bytes, a CTR state
   with bytes into a block, an ECB state with an IV, a MAC state with
   nothing kept back. */
forms.1 = forge(good, 11, '09'x)
ctr = KAPRIL_encryptstart(key, 'Magma', 'CTR', bytes(4), 'A')
forms.2 = forge(ctr, 57, reverse(d2c(3, 4)))   /* its section: 3 */
forms.3 = forge(good, 8, '01'x)
forms.0 = 3
do f = 1 to forms.0
   st = forms.f
   call check 'forged state' f, raised("KAPRIL_encryptnext('abc', 'ST')"), 40
end
/* position 21 (bytes 53 to 60), section and carried 0 */
cst = forge(left(cgood, 60) || copies('00'x, 16), 1, left(cgood, 1))
call check 'forged mac state', raised("KAPRIL_cmacfinal(cst)"), 40

if failures = 0 then say 'magma: all passed'
exit failures \= 0
