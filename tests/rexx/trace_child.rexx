/* Run by trace.rexx: stream calls whose standard output trace.rexx
   examines. It writes nothing of its own. */
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs
key = 'trace key'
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
