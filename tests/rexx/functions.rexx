/* KAPRIL under Regina: registration, the block, CBC and MAC functions and
   the hash functions, checked against the cipher library (the oracle
   program, given as the argument) and against the hash's known answers. */
parse arg oracle_program
if oracle_program = '' then do
   say 'usage: regina functions.rexx ORACLE_PROGRAM'
   exit 2
end
failures = 0

call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call check 'GOSTLoadFuncs result', GOSTLoadFuncs(), ''
call check 'GOSTLoadFuncs again', GOSTLoadFuncs(), ''
names = 'GOSTLoadFuncs GOSTDropFuncs KAPRIL_blockencrypt KAPRIL_blockdecrypt',
        'KAPRIL_cbcencrypt KAPRIL_cbcdecrypt KAPRIL_cfbencrypt',
        'KAPRIL_cfbdecrypt KAPRIL_ofbencrypt KAPRIL_ofbdecrypt KAPRIL_mac',
        'KAPRIL_hashupdate KAPRIL_hashfinal KAPRIL_hashcontinue KAPRIL_encrypt',
        'KAPRIL_decrypt KAPRIL_encryptstart KAPRIL_decryptstart',
        'KAPRIL_encryptnext KAPRIL_decryptnext KAPRIL_imit KAPRIL_imitstart',
        'KAPRIL_imitcontinue KAPRIL_imitfinal KAPRIL_hash94 KAPRIL_hmac94',
        'KAPRIL_pbkdf2 KAPRIL_cmac KAPRIL_cmacstart KAPRIL_cmaccontinue',
        'KAPRIL_cmacfinal KAPRIL_mgmencrypt KAPRIL_mgmdecrypt'
call check 'registered after GOSTLoadFuncs', registered(names), words(names)

/* Control functions take no argument; a refused call changes nothing. */
call check 'GOSTDropFuncs(1)', raised("GOSTDropFuncs(1)"), 40
call check 'still registered', registered(names), words(names)
call check 'GOSTDropFuncs result', GOSTDropFuncs(), ''
call check 'registered after GOSTDropFuncs', registered(names), 0
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call check 'GOSTLoadFuncs(1)', raised("GOSTLoadFuncs(1)"), 40
call check 'registered after GOSTLoadFuncs(1)', registered(names), 1
call GOSTLoadFuncs
call check 'registered again', registered(names), words(names)

key32 = x2c('00112233445566778899AABBCCDDEEFF0123456789ABCDEFFEDCBA9876543210')
iv = x2c('0102030405060708')

/* Keys: the first 32 bytes count, shorter keys are padded with zero bytes. */
keys.1 = 'k'
keys.2 = 'ABCDE'
keys.3 = key32
keys.4 = key32 || 'extra key'
keys.5 = '00'x
keys.0 = 5
/* Block data: the first 8 bytes count, shorter data is zero-padded. */
blocks.1 = 'abc'
blocks.2 = 'ABCDEFGH'
blocks.3 = 'twenty bytes of data'
blocks.0 = 3
do k = 1 to keys.0
   key = keys.k
   full = left(key, 32, '00'x)
   do b = 1 to blocks.0
      data = left(blocks.b, 8, '00'x)
      label = 'key' k 'block' b
      enc = KAPRIL_blockencrypt(blocks.b, key)
      call check label 'encrypt', enc, oracle('block-encrypt', data, full)
      call check label 'decrypt', KAPRIL_blockdecrypt(enc, key), data
      call check label 'decrypt raw', KAPRIL_blockdecrypt(blocks.b, key),,
                 oracle('block-decrypt', data, full)
   end
   call check 'key' k 'cbc', KAPRIL_cbcencrypt('sixteen bytes...', key, iv),,
              oracle('cbc-encrypt', 'sixteen bytes...', iv, full)
   call check 'key' k 'mac', KAPRIL_mac('message', key),,
              oracle('mac', 'message', full)
end

/* CBC returns whole blocks, so that all of it decrypts again; lengths above
   256 need storage beyond Regina's return buffer. */
lengths = '1 7 8 16 20 255 300 1000'
do i = 1 to words(lengths)
   n = word(lengths, i)
   data = left(copies('The quick brown fox jumps. ', 40), n)
   padded = left(data, (n + 7) % 8 * 8, '00'x)
   vector = iv
   enc = KAPRIL_cbcencrypt(data, key32, vector)
   call check 'cbc' n 'length', length(enc), length(padded)
   call check 'cbc' n 'encrypt', enc, oracle('cbc-encrypt', data, iv, key32)
   call check 'cbc' n 'decrypt', KAPRIL_cbcdecrypt(enc, key32, vector), padded
   call check 'cbc' n 'vector untouched', vector, iv
   call check 'mac' n, KAPRIL_mac(data, key32), oracle('mac', data, key32)
end
call check 'cbc 12-byte vector', KAPRIL_cbcencrypt('twenty bytes of data',,
           key32, iv || 'more'), KAPRIL_cbcencrypt('twenty bytes of data',,
           key32, iv)
call check 'cbcdecrypt 12-byte vector', KAPRIL_cbcdecrypt('sixteen bytes...',,
           key32, iv || 'more'), KAPRIL_cbcdecrypt('sixteen bytes...', key32, iv)
call check 'mac length', length(KAPRIL_mac('x', key32)), 8

/* Hash: one update from a fresh context, then the digest. */
ctx = KAPRIL_hashupdate('abc')
call check 'hashupdate length', length(ctx), 132
call check 'hashupdate context', ctx, oracle('hash-update', 'abc')
saved = ctx
call check 'hash abc', KAPRIL_hashfinal(ctx),,
           x2c('f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d')
call check 'hash context untouched', ctx, saved
call check 'hash abc twice', KAPRIL_hashfinal(ctx), KAPRIL_hashfinal(saved)
messages.1 = 'a'
messages.2 = 'message digest'
messages.3 = 'This is message, length=32 bytes'
messages.4 = copies('U', 128)
messages.5 = copies('0123456789', 100)
messages.0 = 5
do m = 1 to messages.0
   ctx = KAPRIL_hashupdate(messages.m)
   call check 'hash' m 'context', ctx, oracle('hash-update', messages.m)
   call check 'hash' m 'digest', KAPRIL_hashfinal(ctx), oracle('hash', messages.m)
end
/* The empty message: from an update of no data, or a continued one. */
empty = x2c('ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d')
call check 'hash of nothing', KAPRIL_hashfinal(KAPRIL_hashupdate('')), empty
call check 'hash of nothing, continued', KAPRIL_hashfinal(,
           KAPRIL_hashcontinue('', KAPRIL_hashupdate(''))), empty
call check 'hash from nothing', KAPRIL_hashfinal(KAPRIL_hashcontinue('abc',,
           KAPRIL_hashupdate(''))), KAPRIL_hashfinal(KAPRIL_hashupdate('abc'))
ctx = KAPRIL_hashupdate('abc')
call check 'hash longer context', KAPRIL_hashfinal(ctx || 'tail'),,
           KAPRIL_hashfinal(ctx)
call check 'hash digest length', length(KAPRIL_hashfinal(ctx)), 32

/* Continued hashing: more data absorbed into a copy of a context, in any
   pieces, empty ones included, gives the digest of the whole. */
ctx = KAPRIL_hashupdate('a')
saved = ctx
more = KAPRIL_hashcontinue('bc', ctx)
call check 'hashcontinue length', length(more), 132
call check 'hashcontinue abc', KAPRIL_hashfinal(more),,
           x2c('f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d')
call check 'hashcontinue context untouched', ctx, saved
call check 'hashcontinue no data', KAPRIL_hashcontinue('', ctx), ctx
call check 'hashcontinue longer context', KAPRIL_hashcontinue('bc', ctx || 'tail'),,
           more
message = copies('0123456789', 100)
splits.1 = '1 31 32 33 200'
splits.2 = '32 32 32'
splits.3 = '0 5 0 300'
splits.4 = '999'
splits.0 = 4
do s = 1 to splits.0
   rest = message
   ctx = KAPRIL_hashupdate(left(rest, 1))
   rest = substr(rest, 2)
   do w = 1 to words(splits.s)
      n = word(splits.s, w)
      ctx = KAPRIL_hashcontinue(left(rest, n), ctx)
      rest = substr(rest, n + 1)
   end
   ctx = KAPRIL_hashcontinue(rest, ctx)
   call check 'hashcontinue' splits.s 'digest', KAPRIL_hashfinal(ctx),,
              oracle('hash', message)
end
ctx = KAPRIL_hashupdate('abc')

/* Regina drops omitted arguments at the end of a call before the package
   sees them: these are calls with the arguments before them alone. */
call check 'mac, trailing omitted', KAPRIL_mac('message', key32,),,
           KAPRIL_mac('message', key32)
call check 'hashcontinue, trailing omitted', KAPRIL_hashcontinue('bc',,
           KAPRIL_hashupdate('a'),,), KAPRIL_hashcontinue('bc',,
           KAPRIL_hashupdate('a'))
call check 'blockencrypt, too few left', raised("KAPRIL_blockencrypt('x',,)"),,
           40

/* Calls that must raise error 40: wrong argument count, an omitted or empty
   argument, and arguments too short or out of range to be used safely. */
short_ctx = left(ctx, 131)
count_33 = left(ctx, 128) || x2c('21000000')
count_minus_1 = left(ctx, 128) || x2c('FFFFFFFF')
bad.1  = "KAPRIL_blockencrypt('data')"
bad.2  = "KAPRIL_blockencrypt('data', 'key', 'more')"
bad.3  = "KAPRIL_blockencrypt('', 'key')"
bad.4  = "KAPRIL_blockdecrypt('data', '')"
bad.5  = "KAPRIL_blockdecrypt(, 'key')"
bad.6  = "KAPRIL_cbcencrypt('data', , iv)"
bad.7  = "KAPRIL_cbcencrypt('data', 'key')"
bad.8  = "KAPRIL_cbcencrypt('data', 'key', iv, 'x')"
bad.9  = "KAPRIL_cbcencrypt('', 'key', iv)"
bad.10 = "KAPRIL_cbcencrypt('data', 'key', '1234567')"
bad.11 = "KAPRIL_cbcdecrypt('sixteen bytes...', 'key', '1234567')"
bad.12 = "KAPRIL_cbcdecrypt('twenty bytes of data', 'key', iv)"
bad.13 = "KAPRIL_cbcdecrypt('data', 'key', '')"
bad.14 = "KAPRIL_mac('data')"
bad.15 = "KAPRIL_mac('', 'key')"
bad.16 = "KAPRIL_mac('data', 'key', 'x')"
bad.17 = "KAPRIL_hashupdate()"
bad.18 = "KAPRIL_hashupdate(,)"
bad.19 = "KAPRIL_hashupdate('abc', ctx)"
bad.20 = "KAPRIL_hashfinal()"
bad.21 = "KAPRIL_hashfinal('')"
bad.22 = "KAPRIL_hashfinal(ctx, ctx)"
bad.23 = "KAPRIL_hashfinal(short_ctx)"
bad.24 = "KAPRIL_hashfinal(count_33)"
bad.25 = "KAPRIL_hashfinal(count_minus_1)"
bad.26 = "KAPRIL_cfbencrypt('data', 'key', 'IV')"
bad.27 = "KAPRIL_ofbdecrypt('data', 'key', 'IV', 'OFS', 'x')"
bad.28 = "KAPRIL_hashcontinue('abc')"
bad.29 = "KAPRIL_hashcontinue('abc', ctx, ctx)"
bad.30 = "KAPRIL_hashcontinue(, ctx)"
bad.31 = "KAPRIL_hashcontinue('abc', '')"
bad.32 = "KAPRIL_hashcontinue('abc', short_ctx)"
bad.33 = "KAPRIL_hashcontinue('abc', count_33)"
bad.34 = "KAPRIL_hashcontinue('abc', count_minus_1)"
bad.35 = "KAPRIL_hashcontinue()"
bad.0 = 35
do i = 1 to bad.0
   call check bad.i, raised(bad.i), 40
end

if failures = 0 then say 'functions: all passed'
exit failures \= 0

/* Number of the names that Regina has registered. */
registered: procedure
   parse arg names
   n = 0
   do i = 1 to words(names)
      if RxFuncQuery(word(names, i)) = 0 then n = n + 1
   end
   return n

/* The cipher library's answer; byte strings go as hexadecimal. */
oracle: procedure expose oracle_program
   command = oracle_program arg(1)
   do i = 2 to arg()
      command = command c2x(arg(i))
   end
   address system command with output stem out.
   if rc \= 0 | out.0 \= 1 then do
      say 'oracle failed:' command
      exit 2
   end
   return x2c(out.1)
