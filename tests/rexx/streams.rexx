/* KAPRIL under Regina: the CFB and OFB functions, whose stream state lives
   in two variables of this procedure, checked against the cipher library
   (the oracle program, given as the argument). */
parse arg oracle_program
if oracle_program = '' then do
   say 'usage: regina streams.rexx ORACLE_PROGRAM'
   exit 2
end
failures = 0
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs

key32 = x2c('00112233445566778899AABBCCDDEEFF0123456789ABCDEFFEDCBA9876543210')
start = x2c('0102030405060708')
text = copies('Stream ciphers take any length. ', 20)

/* One call of each function, from several offsets, against the library. */
functions = 'cfbencrypt cfbdecrypt ofbencrypt ofbdecrypt'
operations = 'cfb-encrypt cfb-decrypt ofb ofb'
lengths = '1 5 8 13 256 300'
do f = 1 to words(functions)
   fn = word(functions, f)
   do i = 1 to words(lengths)
      do from = 0 to 7 by 3
         n = word(lengths, i)
         data = left(text, n)
         iv = start
         ofs = from
         got = stream(fn, data, key32, 'IV', 'OFS')
         parse value oracle(word(operations, f), data, start, from, key32),
               with want_out want_iv want_ofs
         label = fn n 'from' from
         call check label 'result', got, x2c(want_out)
         call check label 'register', iv, x2c(want_iv)
         call check label 'offset', ofs, want_ofs
      end
   end
end

/* The offset is written back as plain decimal text. */
iv = start; ofs = 0
call KAPRIL_cfbencrypt 'abc', key32, 'IV', 'OFS'
call check 'offset after 3', ofs, '3'
iv = start; ofs = 0
call KAPRIL_ofbencrypt '8 bytes!', key32, 'IV', 'OFS'
call check 'offset after 8', ofs, '0'
iv = start; ofs = '007'
call KAPRIL_cfbencrypt 'x', key32, 'IV', 'OFS'
call check 'offset after 007', ofs, '0'

/* The offset text reads as a signed decimal: up to the first non-digit,
   after leading blanks and one sign; no digits read as 0. */
texts.1 = '3abc';  values.1 = 3
texts.2 = ' 7';    values.2 = 7
texts.3 = '+2';    values.3 = 2
texts.4 = '';      values.4 = 0
texts.5 = 'x';     values.5 = 0
texts.6 = '-0';    values.6 = 0
texts.7 = '0005';  values.7 = 5
texts.8 = '09'x'4';values.8 = 4
texts.0 = 8
do t = 1 to texts.0
   iv = start; ofs = texts.t
   got = KAPRIL_cfbencrypt('abcdefghijk', key32, 'IV', 'OFS')
   parse value oracle('cfb-encrypt', 'abcdefghijk', start, values.t, key32),
         with want_out want_iv want_ofs
   call check 'offset text "'texts.t'"', got, x2c(want_out)
   call check 'offset text "'texts.t'" offset', ofs, want_ofs
end

/* The library works on the first 8 register bytes; the rest stay. */
iv = start || 'ZZ'; ofs = 0
got = KAPRIL_cfbencrypt('longer register', key32, 'IV', 'OFS')
parse value oracle('cfb-encrypt', 'longer register', start, 0, key32),
      with want_out want_iv want_ofs
call check 'long register result', got, x2c(want_out)
call check 'long register value', iv, x2c(want_iv) || 'ZZ'
call check 'long register offset', ofs, want_ofs

/* Names differing in case only are one variable, but a compound name's
   tail keeps its case: S.X and S.x are two. */
lower = 'x'
s.X = start; s.lower = 0
got = KAPRIL_cfbencrypt('abc', key32, 's.X', 'S.x')
parse value oracle('cfb-encrypt', 'abc', start, 0, key32),
      with want_out want_iv want_ofs
call check 'stem case result', got, x2c(want_out)
call check 'stem case register', s.X, x2c(want_iv)
call check 'stem case offset', s.lower, want_ofs
drop s.

/* CFB splits a stream at any byte: 5 + 6 bytes as 11 in one call, and 1,
   7, 9 and the rest as the whole text. */
iv = start; ofs = 0
whole = KAPRIL_cfbencrypt(left(text, 11), key32, 'IV', 'OFS')
whole_iv = iv; whole_ofs = ofs
iv = start; ofs = 0
split = KAPRIL_cfbencrypt(left(text, 5), key32, 'IV', 'OFS'),
     || KAPRIL_cfbencrypt(substr(text, 6, 6), key32, 'IV', 'OFS')
call check 'cfb 5+6 result', split, whole
call check 'cfb 5+6 register', iv, whole_iv
call check 'cfb 5+6 offset', ofs, whole_ofs
call check 'cfb pieces', pieces('cfbencrypt', text, '1 7 9'),,
           pieces('cfbencrypt', text, '')
cipher = pieces('cfbencrypt', text, '')
call check 'cfb decrypt in pieces', pieces('cfbdecrypt', cipher, '3 8 200'), text

/* OFB restores the data when decryption splits the stream where
   encryption did, whole blocks or not. */
splits.1 = '16 8'
splits.2 = '5 6'
splits.3 = '1 7 9 13'
splits.4 = '300'
splits.0 = 4
do s = 1 to splits.0
   cipher = pieces('ofbencrypt', text, splits.s)
   call check 'ofb split' splits.s, pieces('ofbdecrypt', cipher, splits.s), text
end
call check 'ofb split changes the gamma', pieces('ofbencrypt', left(text, 24),,
           '16') \== pieces('ofbencrypt', left(text, 24), ''), 1

/* Refused calls raise error 40 and leave both variables as they were. */
bad.1  = "KAPRIL_cfbencrypt('data', key32, 'IV')"
bad.2  = "KAPRIL_cfbdecrypt('data', key32, 'IV', 'OFS', 'x')"
bad.3  = "KAPRIL_ofbencrypt('', key32, 'IV', 'OFS')"
bad.4  = "KAPRIL_ofbdecrypt('data', , 'IV', 'OFS')"
bad.5  = "KAPRIL_cfbencrypt('data', key32, '', 'OFS')"
bad.6  = "KAPRIL_cfbencrypt('data', key32, 'IV', )"
bad.7  = "KAPRIL_cfbencrypt('data', key32, 'NO_SUCH_VARIABLE', 'OFS')"
bad.8  = "KAPRIL_cfbdecrypt('data', key32, 'IV', 'NO_SUCH_VARIABLE')"
bad.9  = "KAPRIL_ofbencrypt('data', key32, 'NOT A NAME', 'OFS')"
bad.10 = "KAPRIL_ofbdecrypt('data', key32, 'IV', '1X')"
bad.11 = "KAPRIL_cfbencrypt('data', key32, 'SHORT', 'OFS')"
bad.12 = "KAPRIL_cfbencrypt('data', key32, 'IV', 'EIGHT')"
bad.13 = "KAPRIL_cfbdecrypt('data', key32, 'IV', 'MINUS_ONE')"
bad.14 = "KAPRIL_ofbencrypt('data', key32, 'IV', 'HUGE')"
bad.15 = "KAPRIL_cfbencrypt('data', key32, 'IV', 'IV')"
bad.16 = "KAPRIL_cfbdecrypt('data', key32, 'iv', 'IV')"
bad.17 = "KAPRIL_ofbencrypt('data', key32, 'IV', 'Iv')"
bad.18 = "KAPRIL_ofbdecrypt('data', key32, 'S.X', 's.X')"
bad.0 = 18
short = '1234567'; eight = 8; minus_one = -1; huge = copies(9, 30)
s.X = '3 and 8 bytes'; s.lower = 0
do i = 1 to bad.0
   iv = start; ofs = 3
   call check bad.i, raised(bad.i), 40
   call check bad.i 'register', iv, start
   call check bad.i 'offset', ofs, 3
   call check bad.i 'other variables', short eight minus_one huge s.X,,
              '1234567 8 -1' copies(9, 30) '3 and 8 bytes'
   call check bad.i 'lower-case tail', s.lower, 0
end

if failures = 0 then say 'streams: all passed'
exit failures \= 0

/* Runs one KAPRIL_ stream function on this procedure's variables. */
stream:
   interpret 'stream_result = KAPRIL_'arg(1)'(arg(2), arg(3), arg(4), arg(5))'
   return stream_result

/* A stream from START, the data cut into calls of the given lengths and
   the rest in one more call. */
pieces:
   parse arg pieces_fn, pieces_data, pieces_cuts
   iv = start; ofs = 0
   pieces_out = ''
   do pieces_i = 1 to words(pieces_cuts)
      pieces_n = word(pieces_cuts, pieces_i)
      pieces_out = pieces_out || stream(pieces_fn, left(pieces_data, pieces_n),,
                                        key32, 'IV', 'OFS')
      pieces_data = substr(pieces_data, pieces_n + 1)
   end
   if pieces_data \== '' then
      pieces_out = pieces_out || stream(pieces_fn, pieces_data, key32, 'IV', 'OFS')
   return pieces_out

/* The cipher library's answer, a line of words; byte strings go as
   hexadecimal, the offset as a number. */
oracle: procedure expose oracle_program
   command = oracle_program arg(1) c2x(arg(2)) c2x(arg(3)) arg(4) c2x(arg(5))
   address system command with output stem out.
   if rc \= 0 | out.0 \= 1 then do
      say 'oracle failed:' command
      exit 2
   end
   return out.1
