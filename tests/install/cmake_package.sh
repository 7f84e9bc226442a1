#!/usr/bin/env bash
# A CMake project using find_package(Velmoran) and Velmoran::velmoran from
# the installed prefix only.
set -euo pipefail
cmake=$1 prefix=$2 source=$3 rhash=$4
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

"$cmake" -S "$source" -B "$work" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
"$cmake" --build "$work" >/dev/null
got=$("$work/hash_abc" "The quick brown fox jumps over the lazy dog")
want=$(printf %s "The quick brown fox jumps over the lazy dog" |
       "$rhash" --gost94 - | cut -c1-64)
[ "$got" = "$want" ] || { echo "FAIL: $got, not $want" >&2; exit 1; }
grep -q "Velmoran_DIR:PATH=$prefix/" "$work/CMakeCache.txt"
echo "CMake package: ok"
