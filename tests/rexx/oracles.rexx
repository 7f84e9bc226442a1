/* Routines the procedures that check against libgcrypt and the GOST
   engine share; the build appends them to each (Regina has no include).
   They expect gcrypt_program, openssl_program and scratch (a folder of
   the procedure's own) set by the caller. */

/* n random bytes. */
bytes: procedure
   s = ''
   do arg(1)
      s = s || d2c(random(0, 255))
   end
   return s

/* Up to six random cut lengths, multiples of the unit, some past 1024. */
random_cuts: procedure
   cut = ''
   do random(1, 6)
      cut = cut random(0, 1100 % arg(1)) * arg(1)
   end
   return cut

/* The data through the named function on variable ST, cut into calls of
   the given lengths, the rest in one more call. */
pieces:
   parse arg pieces_fn, pieces_data, pieces_cuts
   pieces_out = ''
   do pieces_i = 1 to words(pieces_cuts)
      pieces_n = min(word(pieces_cuts, pieces_i), length(pieces_data))
      interpret 'pieces_out = pieces_out ||' pieces_fn ||,
                '(left(pieces_data, pieces_n), "ST")'
      pieces_data = substr(pieces_data, pieces_n + 1)
   end
   interpret 'pieces_out = pieces_out ||' pieces_fn'(pieces_data, "ST")'
   return pieces_out

/* A state string with bytes at a place replaced and its check value, the
   first 8 bytes of the built-in set's hash of the rest, made afresh. */
forge: procedure
   parse arg state, at, new
   body = overlay(new, left(state, length(state) - 8), at)
   return body || left(KAPRIL_hashfinal(KAPRIL_hashupdate(body)), 8)

/* libgcrypt's answer: the words of the operation as they are, then
   byte strings as hexadecimal, "-" for an empty one. */
gcrypt: procedure expose gcrypt_program
   command = gcrypt_program arg(1)
   do i = 2 to arg()
      if arg(i) == '' then command = command '-'
      else command = command c2x(arg(i))
   end
   address system command with output stem out.
   if rc \= 0 | out.0 \= 1 then do
      say 'oracle failed:' command
      exit 2
   end
   return x2c(out.1)

/* What `openssl ARGS` writes for the data: the output file of enc, or the
   line dgst prints. */
engine: procedure expose openssl_program scratch
   parse arg args, data
   in = scratch'/engine.in'; out = scratch'/engine.out'
   call stream in, 'c', 'open write replace'
   call charout in, data
   call stream in, 'c', 'close'
   /* The oracle runs as it is installed, without the sanitizer runtime
      that the sanitizer build preloads into Regina (its leak check would
      fail the engine's own leaks). */
   openssl = 'env -u LD_PRELOAD' openssl_program
   if word(args, 1) = 'enc' then
      address system openssl args '-in' in '-out' out '2>/dev/null'
   else
      address system openssl args in '>' out '2>/dev/null'
   if rc \= 0 then do
      say 'engine failed:' args
      exit 2
   end
   call stream out, 'c', 'open read'
   output = charin(out, 1, chars(out))
   call stream out, 'c', 'close'
   if word(args, 1) = 'dgst' then output = strip(output, 'T', '0a'x)
   return output
