#!/usr/bin/env bash
# A C program built with `pkg-config --cflags --libs velmoran` against the
# installed prefix, run on the installed library alone.
set -euo pipefail
prefix=$1 libdir=$2 cc=$3 rhash=$4 source=$5
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs velmoran)
[ "$(pkg-config --modversion velmoran)" = 1.2.0 ]
"$cc" -std=c99 -Wall -Wextra -Werror -o "$work/hash_abc" "$source" $flags

for text in "" abc "message digest"; do
    got=$(LD_LIBRARY_PATH=$prefix/$libdir "$work/hash_abc" "$text")
    want=$(printf %s "$text" | "$rhash" --gost94 - | cut -c1-64)
    [ "$got" = "$want" ] || { echo "FAIL: '$text': $got, not $want" >&2; exit 1; }
done
# The program runs on the installed copy, not on the build tree's. grep
# reads all of ldd's output: with -q it could stop early, and ldd's SIGPIPE
# would fail the pipeline under pipefail.
LD_LIBRARY_PATH=$prefix/$libdir ldd "$work/hash_abc" |
    grep "libvelmoran.so.1 => $prefix/$libdir/libvelmoran.so.1" >/dev/null
echo "pkg-config C program: ok"
