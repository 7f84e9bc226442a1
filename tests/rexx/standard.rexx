/* KAPRIL under Regina: the standard interface's functions, in one call
   against libgcrypt (the oracle program, first argument) and the OpenSSL
   GOST engine (the openssl command, second; files in the folder given
   third), in pieces against one call, and the calls that raise error 40. */
parse arg gcrypt_program openssl_program scratch
if scratch = '' then do
   say 'usage: regina standard.rexx GCRYPT_ORACLE OPENSSL SCRATCH_DIR'
   exit 2
end
failures = 0
call random , , 21
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs

sets = '1.2.643.2.2.30.0 1.2.643.2.2.30.1 1.2.643.2.2.31.0 1.2.643.2.2.31.1',
       '1.2.643.2.2.31.2 1.2.643.2.2.31.3 1.2.643.2.2.31.4 1.2.643.7.1.2.5.1.1'
/* The sets under which libgcrypt's MESH meshes keys. */
meshing_sets = subword(sets, 4)
cpa = 'id-Gost28147-89-CryptoPro-A-ParamSet'

/* ---- One call against libgcrypt: every set, ECB, CBC, CFB, CFB with
   meshing, and the IMIT. */
do s = 1 to words(sets)
   set = word(sets, s)
   meshes = wordpos(set, meshing_sets) > 0
   key = bytes(32); iv = bytes(8)
   do l = 1 to 3
      n = word('8 64 1032', l)
      data = bytes(n)
      do m = 1 to 2
         mode = word('ECB CBC', m)
         v = ''; if mode = 'CBC' then v = iv
         enc = KAPRIL_encrypt(data, key, set, mode, v)
         call check set mode n, enc, gcrypt('encrypt' lower(mode) set, key, v, data)
         call check set mode n 'decrypt', KAPRIL_decrypt(enc, key, set, mode, v), data
      end
   end
   do l = 1 to 3
      n = word('1 13 1032', l)
      data = bytes(n)
      enc = KAPRIL_encrypt(data, key, set, 'cfb', iv)
      call check set 'CFB' n, enc, gcrypt('encrypt cfb' set, key, iv, data)
      call check set 'CFB' n 'decrypt', KAPRIL_decrypt(enc, key, set, 'Cfb', iv),,
                 gcrypt('decrypt cfb' set, key, iv, enc)
   end
   if meshes then do l = 1 to 2
      n = word('1025 3000', l)
      data = bytes(n)
      enc = KAPRIL_encrypt(data, key, set, 'CFB', iv, 'M')
      call check set 'CFB M' n, enc, gcrypt('encrypt cfb-mesh' set, key, iv, data)
      call check set 'CFB M' n 'decrypt', KAPRIL_decrypt(enc, key, set, 'CFB', iv, 'm'),,
                 data
   end
   do l = 1 to 4
      n = word('1 8 9 100', l)
      data = bytes(n)
      want = gcrypt('imit' set, key, '', data)
      call check set 'IMIT' n, KAPRIL_imit(data, key, set), left(want, 4)
      call check set 'IMIT' n 'length 8', KAPRIL_imit(data, key, set, 8), want
      call check set 'IMIT' n 'length 1', KAPRIL_imit(data, key, set, 1), left(want, 1)
      call check set 'IMIT' n 'iv', KAPRIL_imit(data, key, set, 8, iv),,
                 gcrypt('imit' set, key, iv, data)
   end
   /* libgcrypt's IMIT does not mesh. */
   data = bytes(3000)
   call check set 'IMIT 3000', KAPRIL_imit(data, key, set, 8),,
              gcrypt('imit' set, key, '', data)
end

/* ---- The counter mode and the IMIT with meshing against the engine:
   gost89-cnt and gost-mac run CryptoPro-A with meshing, gost89-cnt-12 the
   TC26-Z set. Without meshing the counter mode is the same up to 1024
   bytes. */
key = bytes(32); iv = bytes(8)
lengths = '1 1024 1031 3000'
do l = 1 to words(lengths)
   data = bytes(word(lengths, l))
   want = engine('enc -engine gost -gost89-cnt -K' c2x(key) '-iv' c2x(iv), data)
   enc = KAPRIL_encrypt(data, key, cpa, 'CNT', iv, 'M')
   call check 'CNT M' length(data), enc, want
   call check 'CNT M' length(data) 'decrypt', KAPRIL_decrypt(enc, key, cpa,,
              'cnt', iv, 'M'), data
end
data = bytes(1024)
call check 'CNT 1024', KAPRIL_encrypt(data, key, '1.2.643.2.2.31.1', 'CNT', iv),,
           engine('enc -engine gost -gost89-cnt -K' c2x(key) '-iv' c2x(iv), data)
data = bytes(2500)
call check 'CNT M TC26-Z', KAPRIL_encrypt(data, key, 'id-tc26-gost-28147-param-Z',,
           'CNT', iv, 'M'), engine('enc -engine gost -gost89-cnt-12 -K',
           c2x(key) '-iv' c2x(iv), data)
do l = 1 to 3
   data = bytes(word('1025 2050 3000', l))
   text = engine('dgst -engine gost -mac gost-mac -macopt hexkey:'c2x(key),
                 '-macopt size:4', data)
   call check 'IMIT M' length(data), c2x(KAPRIL_imit(data, key, cpa, 4, , 'M')),,
              translate(substr(text, pos('= ', text) + 2, 8))
end

/* ---- The hash, its HMAC and PBKDF2 against libgcrypt, under the two
   GOST R 34.11-94 sets libgcrypt has; the data may be empty. */
hash_sets = '1.2.643.2.2.30.0 1.2.643.2.2.30.1'
do s = 1 to 2
   set = word(hash_sets, s)
   lengths = '0 1 32 33 1000'
   do l = 1 to words(lengths)
      data = bytes(word(lengths, l))
      call check 'hash94' set length(data), KAPRIL_hash94(data, set),,
                 gcrypt('hash' set, data)
      do k = 1 to 3
         key = bytes(word('32 5 70', k))
         call check 'hmac94' set length(data) 'key' length(key),,
                    KAPRIL_hmac94(data, key, set), gcrypt('hmac' set, key, data)
      end
   end
   tests = '1 32 2 32 4096 32 3 40 2 100'
   do t = 1 to words(tests) by 2
      iterations = word(tests, t); n = word(tests, t + 1)
      call check 'pbkdf2' set iterations n,,
                 KAPRIL_pbkdf2('password', 'salt', iterations, n, set),,
                 gcrypt('pbkdf2' set iterations n, 'password', 'salt')
   end
end
call check 'hash94 by identifier', KAPRIL_hash94('abc',,
           'id-GostR3411-94-CryptoProParamSet'),,
           x2c('b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c')
call check 'pbkdf2 RFC 4357 vector', c2x(KAPRIL_pbkdf2('password', 'salt', 2,,
           32, '1.2.643.2.2.30.1')),,
           '990DFA2BD965639BA48B07B792775DF79F2DB34FEF25F274378872FED7ED1BB3'
call check 'hashupdate empty', KAPRIL_hashfinal(KAPRIL_hashupdate('')),,
           KAPRIL_hash94('', '1.2.643.2.2.30.0')
call check 'empty ECB', KAPRIL_encrypt('', bytes(32), cpa, 'ECB'), ''
call check 'empty CFB', KAPRIL_decrypt('', bytes(32), cpa, 'CFB', bytes(8)), ''

/* ---- Pieces give the bytes of one call, split at random points and
   around the 1024-byte sections of key meshing. */
cuts.1 = '1016 8 1'
cuts.2 = '1024 1024'
cuts.3 = '1023 2 1023 1'
cuts.4 = '1 1022 1 1 2047'
cuts.5 = '8 1016 1032 1'
cuts.6 = '0 3 0 2100'
cuts.0 = 6
block_cuts = '8 1016 1024 8 0 16'
text = bytes(3100)
key = bytes(32); iv = bytes(8)
modes = 'ECB CBC CFB CNT CFB CNT'
options = '. . . . M M'
do m = 1 to words(modes)
   mode = word(modes, m); o = strip(word(options, m), , '.')
   v = iv; if mode = 'ECB' then v = ''
   data = left(text, 3100)
   if mode = 'ECB' | mode = 'CBC' then data = left(text, 3096)
   whole = KAPRIL_encrypt(data, key, cpa, mode, v, o)
   do c = 1 to cuts.0 + 8
      if mode = 'ECB' | mode = 'CBC' then do
         if c > cuts.0 then cut = random_cuts(8)
         else cut = block_cuts
      end
      else if c > cuts.0 then cut = random_cuts(1)
      else cut = cuts.c
      label = mode o 'pieces' cut
      st = KAPRIL_encryptstart(key, cpa, mode, v, o)
      call check label, pieces('KAPRIL_encryptnext', data, cut), whole
      st = KAPRIL_decryptstart(key, cpa, mode, v, o)
      call check label 'decrypt', pieces('KAPRIL_decryptnext', whole, cut), data
   end
end
/* The IMIT in pieces, messages short and long, through imitcontinue. */
lengths = '0 5 8 9 1024 1032 1033 2057 3100'
do l = 1 to words(lengths)
   message = left(text, word(lengths, l))
   do o = 1 to 2
      opt = word('M .', o); if opt = '.' then opt = ''
      whole = KAPRIL_imit(message, key, cpa, 8, iv, opt)
      do c = 1 to cuts.0 + 4
         if c > cuts.0 then cut = random_cuts(1)
         else cut = cuts.c
         ctx = KAPRIL_imitstart(key, cpa, 8, iv, opt)
         rest = message
         do i = 1 to words(cut)
            n = min(word(cut, i), length(rest))
            ctx = KAPRIL_imitcontinue(left(rest, n), ctx)
            rest = substr(rest, n + 1)
         end
         ctx = KAPRIL_imitcontinue(rest, ctx)
         call check 'imit' length(message) opt 'pieces' cut, KAPRIL_imitfinal(ctx),,
                    whole
      end
   end
end
/* The hash and its HMAC in pieces, through hash94continue and
   hmac94continue, against one call and libgcrypt under both sets: empty
   pieces, a hash of nothing but a start, pieces around the 32-byte
   blocks, and keys short, of a block and longer than one. */
lengths = '0 1 31 32 33 100 1025'
do s = 1 to 2
   set = word(hash_sets, s)
   do l = 1 to words(lengths)
      message = left(text, word(lengths, l))
      hkey = bytes(word('32 5 70', l // 3 + 1))
      hwant = gcrypt('hash' set, message)
      mwant = gcrypt('hmac' set, hkey, message)
      call check 'hash94' set length(message), KAPRIL_hash94(message, set), hwant
      call check 'hmac94' set length(message), KAPRIL_hmac94(message, hkey,,
                 set), mwant
      do c = 1 to cuts.0 + 4
         if c = cuts.0 + 1 then cut = copies('1 ', 40)
         else if c > cuts.0 then cut = random_cuts(1)
         else cut = cuts.c
         h = KAPRIL_hash94start(set)
         m = KAPRIL_hmac94start(hkey, set)
         rest = message
         do i = 1 to words(cut)
            n = min(word(cut, i), length(rest))
            h = KAPRIL_hash94continue(left(rest, n), h)
            m = KAPRIL_hmac94continue(left(rest, n), m)
            rest = substr(rest, n + 1)
         end
         h = KAPRIL_hash94continue(rest, h)
         m = KAPRIL_hmac94continue(rest, m)
         call check 'hash94' set length(message) 'pieces' cut,,
                    KAPRIL_hash94final(h), hwant
         call check 'hmac94' set length(message) 'pieces' cut,,
                    KAPRIL_hmac94final(m), mwant
      end
   end
   call check 'hash94 of a start' set, KAPRIL_hash94final(,
              KAPRIL_hash94start(set)), gcrypt('hash' set, '')
   call check 'hmac94 of a start' set, KAPRIL_hmac94final(,
              KAPRIL_hmac94start('', set)), gcrypt('hmac' set, '', '')
end
h = KAPRIL_hash94continue('ab', KAPRIL_hash94start(cpa))
call check 'hash94final twice', KAPRIL_hash94final(h), KAPRIL_hash94final(h)
call check 'hash94 after final', KAPRIL_hash94final(KAPRIL_hash94continue('c',,
           h)), KAPRIL_hash94('abc', cpa)
call check 'hash94 state by identifier', KAPRIL_hash94final(h),,
           KAPRIL_hash94final(KAPRIL_hash94continue('ab', KAPRIL_hash94start(,
           'id-Gost28147-89-CryptoPro-A-ParamSet')))

ctx = KAPRIL_imitcontinue('abc', KAPRIL_imitstart(key, cpa))
call check 'imitfinal twice', KAPRIL_imitfinal(ctx), KAPRIL_imitfinal(ctx)
call check 'imitfinal length', KAPRIL_imitfinal(ctx), KAPRIL_imit('abc', key, cpa)

/* ---- Calls that raise error 40 and change nothing. */
k32 = key; k31 = left(key, 31); k33 = key'x'
st = KAPRIL_encryptstart(key, cpa, 'CBC', iv)
dst = KAPRIL_decryptstart(key, cpa, 'CBC', iv)
mst = KAPRIL_imitstart(key, cpa)
hst = KAPRIL_hash94continue('abc', KAPRIL_hash94start(cpa))
hmst = KAPRIL_hmac94continue('abc', KAPRIL_hmac94start('key', cpa))
bad.1  = "KAPRIL_encrypt('data', k32, 'no such set', 'CFB', iv)"
bad.2  = "KAPRIL_encrypt('data', k32, cpa, 'OFB', iv)"
bad.3  = "KAPRIL_encrypt('data', k32, cpa, 'CTR', iv)"
bad.4  = "KAPRIL_encrypt('data', k31, cpa, 'CFB', iv)"
bad.5  = "KAPRIL_encrypt('data', k33, cpa, 'CFB', iv)"
bad.6  = "KAPRIL_encrypt('data', k32, cpa, 'CFB', '1234567')"
bad.7  = "KAPRIL_encrypt('data', k32, cpa, 'CNT', '123456789')"
bad.8  = "KAPRIL_encrypt('data', k32, cpa, 'CBC')"
bad.9  = "KAPRIL_encrypt('12345678', k32, cpa, 'ECB', iv)"
bad.10 = "KAPRIL_encrypt('1234567', k32, cpa, 'ECB')"
bad.11 = "KAPRIL_decrypt('123456789', k32, cpa, 'CBC', iv)"
bad.12 = "KAPRIL_encrypt('12345678', k32, cpa, 'CBC', iv, 'M')"
bad.13 = "KAPRIL_encrypt('data', k32, cpa, 'CFB', iv, 'A')"
bad.14 = "KAPRIL_encrypt('data', k32, cpa, 'CFB', iv, 'MM')"
bad.15 = "KAPRIL_encrypt('data', k32, cpa)"
bad.16 = "KAPRIL_encrypt('data', k32, cpa, 'CFB', iv, 'M', 'x')"
bad.17 = "KAPRIL_encrypt(, k32, cpa, 'CFB', iv)"
bad.18 = "KAPRIL_encrypt('data', k32, '1.2.643.2.2.31.1 ', 'CFB', iv)"
bad.19 = "KAPRIL_encrypt('data', k32, 'magma', 'CNT', iv)"
bad.20 = "KAPRIL_encryptstart(k32, cpa)"
bad.21 = "KAPRIL_encryptstart(k32, cpa, 'CFB', '1234567')"
bad.22 = "KAPRIL_encryptnext('12345678')"
bad.23 = "KAPRIL_encryptnext('1234567', 'ST')"
bad.24 = "KAPRIL_encryptnext('12345678', 'DST')"
bad.25 = "KAPRIL_decryptnext('12345678', 'ST')"
bad.26 = "KAPRIL_encryptnext('12345678', 'MST')"
bad.27 = "KAPRIL_encryptnext('12345678', 'NO_SUCH_VARIABLE')"
bad.28 = "KAPRIL_encryptnext('12345678', 'NOT A NAME')"
bad.29 = "KAPRIL_encryptnext('12345678', '')"
bad.30 = "KAPRIL_imit('data', k32, cpa, 0)"
bad.31 = "KAPRIL_imit('data', k32, cpa, 9)"
bad.32 = "KAPRIL_imit('data', k32, cpa, 'x')"
bad.33 = "KAPRIL_imit('data', k32, cpa, 4, '1234567')"
bad.34 = "KAPRIL_imit('data', k31, cpa)"
bad.35 = "KAPRIL_imit('data', k32, cpa, 4, iv, 'X')"
bad.36 = "KAPRIL_imit('data', k32)"
bad.37 = "KAPRIL_imitstart(k32, 'x')"
bad.38 = "KAPRIL_imitcontinue('data', st)"
bad.39 = "KAPRIL_imitcontinue('data')"
bad.40 = "KAPRIL_imitfinal(st)"
bad.41 = "KAPRIL_imitfinal(mst, mst)"
bad.42 = "KAPRIL_imitfinal('')"
bad.43 = "KAPRIL_hash94('data')"
bad.44 = "KAPRIL_hash94('data', 'no such set')"
bad.45 = "KAPRIL_hash94(, '1.2.643.2.2.30.1')"
bad.46 = "KAPRIL_hmac94('data', 'key')"
bad.47 = "KAPRIL_hmac94('data', 'key', 'x')"
bad.48 = "KAPRIL_pbkdf2('p', 's', 0, 32, '1.2.643.2.2.30.1')"
bad.49 = "KAPRIL_pbkdf2('p', 's', 1, 0, '1.2.643.2.2.30.1')"
bad.50 = "KAPRIL_pbkdf2('p', 's', 4294967296, 32, '1.2.643.2.2.30.1')"
bad.51 = "KAPRIL_pbkdf2('p', 's', '1.5', 32, '1.2.643.2.2.30.1')"
bad.52 = "KAPRIL_pbkdf2('p', 's', 1, 32)"
bad.53 = "KAPRIL_pbkdf2('p', 's', 1, 32, 'x')"
bad.54 = "KAPRIL_pbkdf2('p', 's', -1, 32, '1.2.643.2.2.30.1')"
bad.55 = "KAPRIL_hash94start()"
bad.56 = "KAPRIL_hash94start('no such set')"
bad.57 = "KAPRIL_hash94start('Magma')"
bad.58 = "KAPRIL_hash94start(cpa, 'x')"
bad.59 = "KAPRIL_hash94continue('data')"
bad.60 = "KAPRIL_hash94continue(, hst)"
bad.61 = "KAPRIL_hash94continue('data', hst, hst)"
bad.62 = "KAPRIL_hash94continue('data', mst)"
bad.63 = "KAPRIL_hash94continue('data', st)"
bad.64 = "KAPRIL_hash94continue('data', hmst)"
bad.65 = "KAPRIL_hash94continue('data', KAPRIL_hashupdate('data'))"
bad.66 = "KAPRIL_hash94final(mst)"
bad.67 = "KAPRIL_hash94final(hmst)"
bad.68 = "KAPRIL_hash94final('')"
bad.69 = "KAPRIL_hash94final(hst, hst)"
bad.70 = "KAPRIL_hmac94start('key')"
bad.71 = "KAPRIL_hmac94start(, cpa)"
bad.72 = "KAPRIL_hmac94start('key', 'x')"
bad.73 = "KAPRIL_hmac94start('key', cpa, 'x')"
bad.74 = "KAPRIL_hmac94continue('data', hst)"
bad.75 = "KAPRIL_hmac94continue('data', mst)"
bad.76 = "KAPRIL_hmac94continue(, hmst)"
bad.77 = "KAPRIL_hmac94final(hst)"
bad.78 = "KAPRIL_hmac94final()"
bad.79 = "KAPRIL_imitcontinue('data', hst)"
bad.80 = "KAPRIL_imitfinal(hmst)"
bad.81 = "KAPRIL_cmacfinal(hst)"
bad.82 = "KAPRIL_encryptnext('12345678', 'HST')"
bad.0 = 82
do i = 1 to bad.0
   saved = st dst mst hst hmst
   call check bad.i, raised(bad.i), 40
   call check bad.i 'states', st dst mst hst hmst, saved
end

/* Damaged state strings: every byte changed in turn, cut short, made
   longer, and forged with a fresh check value over a bad field. */
st = KAPRIL_encryptstart(key, cpa, 'CFB', iv, 'M')
call KAPRIL_encryptnext left(data, 1500), 'ST'
good = st
mst = KAPRIL_imitcontinue(left(data, 1500), KAPRIL_imitstart(key, cpa, 8, iv, 'M'))
mgood = mst
do i = 1 to length(good)
   st = overlay(bitxor(substr(good, i, 1), '01'x), good, i)
   damaged = st
   call check 'state byte' i, raised("KAPRIL_encryptnext('abc', 'ST')"), 40
   call check 'state byte' i 'kept', st, damaged
end
do i = 1 to length(mgood)
   mst = overlay(bitxor(substr(mgood, i, 1), '80'x), mgood, i)
   call check 'mac state byte' i, raised("KAPRIL_imitcontinue('abc', mst)"), 40
   call check 'mac state byte' i 'final', raised("KAPRIL_imitfinal(mst)"), 40
end
forms.1 = left(good, length(good) - 1)
forms.2 = good'x'
forms.3 = left(good, 20)
forms.4 = forge(good, 5, '02'x)             /* version */
forms.5 = forge(good, 6, '04'x)             /* kind */
forms.6 = forge(good, 7, '08'x)             /* S-box set */
forms.7 = forge(good, 8, '00'x)             /* mode */
forms.8 = forge(good, 8, '09'x)
forms.9 = forge(good, 9, '02'x)             /* options */
forms.10 = forge(good, 10, '04'x)           /* a MAC length */
forms.11 = forge(good, 11, '10'x)           /* register length */
forms.12 = forge(good, 12, '01'x)           /* reserved */
forms.13 = forge(good, 53, reverse(d2c(1499, 8)))  /* position */
forms.14 = forge(good, 53, reverse(d2c(100, 8)))   /* before the section */
forms.15 = forge(good, 61, reverse(d2c(477, 4)))   /* section, not carried */
forms.16 = forge(good, 65, reverse(d2c(475, 4)))   /* carried, not section */
forms.17 = forge(forge(good, 61, reverse(d2c(1100, 4))), 65,,
                 reverse(d2c(1100, 4)))     /* past a section */
forms.0 = 17
do f = 1 to forms.0
   st = forms.f
   call check 'forged state' f, raised("KAPRIL_encryptnext('abc', 'ST')"), 40
   call check 'forged state' f 'kept', st, forms.f
end
/* A forged MAC state: a later section of one block, which its context
   would take for a message of one block. */
mst = forge(forge(forge(mgood, 53, reverse(d2c(1032, 8))), 61,,
            reverse(d2c(8, 4))), 65, reverse(d2c(8, 4)))
call check 'forged mac state', raised("KAPRIL_imitfinal(mst)"), 40
/* Hash and HMAC states: every byte changed in turn, cut short, made
   longer, and forged with a fresh check value over a bad field of the
   package's or of the library's bytes (from byte 61). */
hgood = hst; hmgood = hmst
do i = 1 to length(hgood)
   hst = overlay(bitxor(substr(hgood, i, 1), '04'x), hgood, i)
   call check 'hash state byte' i, raised("KAPRIL_hash94continue('d', hst)"), 40
   call check 'hash state byte' i 'final', raised("KAPRIL_hash94final(hst)"), 40
end
do i = 1 to length(hmgood)
   hmst = overlay(bitxor(substr(hmgood, i, 1), '40'x), hmgood, i)
   call check 'hmac state byte' i, raised("KAPRIL_hmac94continue('d', hmst)"), 40
   call check 'hmac state byte' i 'final', raised("KAPRIL_hmac94final(hmst)"), 40
end
hforms.1 = left(hgood, length(hgood) - 1)
hforms.2 = hgood'x'
hforms.3 = left(hgood, 60)
hforms.4 = forge(hgood, 6, '03'x)             /* kind: the IMIT's */
hforms.5 = forge(hgood, 6, '06'x)             /* kind: the HMAC's */
hforms.6 = forge(hgood, 7, '01'x)             /* S-box set */
hforms.7 = forge(hgood, 8, '03'x)             /* mode */
hforms.8 = forge(hgood, 10, ' ')              /* a MAC length */
hforms.9 = forge(hgood, 13, '01'x)            /* key */
hforms.10 = forge(hgood, 45, '01'x)           /* position */
hforms.11 = forge(hgood, 53, '01'x)           /* section */
hforms.12 = forge(hgood, 57, '89'x)           /* carried */
hforms.13 = forge(hgood, 61, 'W')             /* the library's tag */
hforms.14 = forge(hgood, 65, '02'x)           /* its version */
hforms.15 = forge(hgood, 66, 'FF'x)           /* its set */
hforms.16 = forge(hgood, 67, '02'x)           /* its kind */
hforms.17 = forge(hgood, 68, '20'x)           /* its pending count */
hforms.18 = forge(hgood, 60 + 104 + 32, '01'x) /* a byte past the pending */
hforms.19 = forge(hgood, 67, '01'x)           /* public data: never ours */
hforms.0 = 19
do f = 1 to hforms.0
   hst = hforms.f
   call check 'forged hash state' f, raised("KAPRIL_hash94continue('d', hst)"),,
              40
   call check 'forged hash state' f 'final', raised("KAPRIL_hash94final(hst)"),,
              40
end
/* HMAC: its tag, and its halves under two sets. */
hmst = forge(hmgood, 62, 'X')
call check 'forged hmac state tag', raised("KAPRIL_hmac94final(hmst)"), 40
hmst = forge(hmgood, 60 + 8 + 6, bitxor(substr(hmgood, 60 + 8 + 6, 1), '01'x))
call check 'forged hmac state set', raised("KAPRIL_hmac94final(hmst)"), 40
hst = forge(hgood, 70, 'K')
call check 'refreshed hash state', length(KAPRIL_hash94final(hst)), 32

/* The check value guards the string, not its meaning: a fresh one over
   good fields is a good state. */
st = forge(good, 13, 'K')
call check 'refreshed state', length(KAPRIL_encryptnext('abc', 'ST')), 3

if failures = 0 then say 'standard: all passed'
exit failures \= 0
