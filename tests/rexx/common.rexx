/* Routines every test procedure shares; the build appends them to each
   (Regina has no include). The caller counts failures in `failures`. */

/* A comparison: a mismatch is counted and shown, as text where every byte
   is printable, else its first 40 bytes in hexadecimal. */
check: procedure expose failures
   parse arg label, got, want
   if got == want then return
   failures = failures + 1
   say 'FAIL' label': got' shown(got)', want' shown(want)
   return

shown: procedure
   if verify(arg(1), xrange('20'x, '7e'x)) = 0 then return '"'arg(1)'"'
   return c2x(left(arg(1), min(length(arg(1)), 40)))

/* The REXX error that evaluating the expression raises, 0 if none. */
raised:
   signal on syntax name raised_syntax
   interpret 'raised_value =' arg(1)
   return 0
raised_syntax:
   return rc
