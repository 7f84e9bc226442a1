#!/bin/sh
# The library exports exactly the names of its version script, which are
# those velmoran.h declares; OFB decryption is the same address as OFB
# encryption, and it needs nothing but the C library.
set -eu
lib=$1
map=$2
header=$3
fail=0

# The names the version script lists, those velmoran.h declares, and those
# the library exports are one list.
mapped=$(sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\);$/\1/p' "$map" | LC_ALL=C sort)
declared=$(tr '\n' ' ' < "$header" | grep -o 'VELMORAN_API [^(]*(' | grep -v '__attribute__' |
    sed 's/.*[ *]\([A-Za-z_][A-Za-z0-9_]*\)($/\1/' | LC_ALL=C sort)
actual=$(nm -D --defined-only "$lib" | awk '{print $3}' | sed 's/@.*//' | LC_ALL=C sort)
if [ "$(echo $mapped)" != "$(echo $declared)" ]; then
    echo "exports.map and velmoran.h differ:"
    echo "map:    $(echo $mapped)"
    echo "header: $(echo $declared)"
    fail=1
fi
if [ "$(echo $actual | wc -w)" -lt 11 ] || [ "$(echo $actual)" != "$(echo $mapped)" ]; then
    echo "exports differ from exports.map: $(echo $actual)"
    fail=1
fi

enc=$(nm -D --defined-only "$lib" | awk '$3 == "GOST_ofbencrypt" {print $1}')
dec=$(nm -D --defined-only "$lib" | awk '$3 == "GOST_ofbdecrypt" {print $1}')
if [ -z "$enc" ] || [ "$enc" != "$dec" ]; then
    echo "GOST_ofbdecrypt ($dec) is not GOST_ofbencrypt ($enc)"
    fail=1
fi

needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != "libc.so.6" ]; then
    echo "needs more than libc: $needed"
    fail=1
fi
[ $fail -eq 0 ] && echo "exports and run-time needs as expected"
exit $fail
