/* The stream trace: KAPRIL_cfbencrypt writes it to standard output only
   when KAPRIL_TRACE is set to something other than "" or "0", the register
   shown by its length; no other function ever writes. Runs trace_child.rexx
   with the Regina given as the argument and looks at what it wrote. */
parse arg regina
if regina = '' then regina = 'regina'
parse source . . me
child = left(me, lastpos('/', me)) || 'trace_child.rexx'
failures = 0

quiet.1 = 'env -u KAPRIL_TRACE'
quiet.2 = 'env KAPRIL_TRACE='
quiet.3 = 'env KAPRIL_TRACE=0'
quiet.0 = 3
do q = 1 to quiet.0
   call run quiet.q
   call check quiet.q 'lines', out.0, 0
end

want.1 = 'IV,<8 bytes>,OFS,0'
want.2 = '---'
want.3 = '+++'
want.4 = 'REG.1,<10 bytes>,P, 7'
want.5 = '---'
want.6 = '+++'
want.7 = 'IV,<8 bytes>,OFS,9'
want.0 = 7
traced.1 = 'env KAPRIL_TRACE=1'
traced.2 = 'env KAPRIL_TRACE=yes'
traced.0 = 2
do t = 1 to traced.0
   call run traced.t
   call check traced.t 'lines', out.0, want.0
   do i = 1 to max(out.0, want.0)
      call check traced.t 'line' i, out.i, want.i
   end
end

if failures = 0 then say 'trace: all passed'
exit failures \= 0

/* The child's standard output lines in out. */
run:
   drop out.
   address system arg(1) regina child with output stem out.
   if rc \= 0 then do
      say 'FAIL' arg(1)': child exit status' rc
      failures = failures + 1
   end
   return

check: procedure expose failures
   parse arg label, got, want
   if got == want then return
   failures = failures + 1
   say 'FAIL' label': got "'got'", want "'want'"'
   return
