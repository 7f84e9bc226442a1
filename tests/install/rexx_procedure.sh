#!/usr/bin/env bash
# A REXX procedure that loads KAPRIL, with only the installed library
# directory on the loader's path and as Regina's add-on directory (which
# Regina searches before its own, where a system-wide KAPRIL may be).
set -euo pipefail
regina=$1 libdir=$2 procedure=$3 rhash=$4
for text in abc "Suppose the original message has length = 50 bytes"; do
    got=$(cd / && LD_LIBRARY_PATH=$libdir REGINA_ADDON_DIR=$libdir \
          "$regina" "$procedure" "$text")
    want=$(printf %s "$text" | "$rhash" --gost94 - | cut -c1-64)
    [ "$got" = "$want" ] || { echo "FAIL: '$text': $got, not $want" >&2; exit 1; }
done
echo "REXX procedure: ok"
