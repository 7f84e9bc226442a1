/* Loads KAPRIL from wherever the loader finds it and prints the digest
   of the text given as argument, in lowercase hexadecimal. */
parse arg text
call RxFuncAdd 'GOSTLoadFuncs', 'KAPRIL', 'GOSTLoadFuncs'
call GOSTLoadFuncs
say translate(c2x(KAPRIL_hashfinal(KAPRIL_hashupdate(text))), ,
              'abcdef', 'ABCDEF')
call GOSTDropFuncs
exit 0
