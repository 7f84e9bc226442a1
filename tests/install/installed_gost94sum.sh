#!/usr/bin/env bash
# The installed gost94sum finds its library by itself and agrees with rhash.
set -euo pipefail
gost94sum=$1 rhash=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
printf abc > 'a b'; : > empty; head -c 100000 /dev/urandom > random
env -u LD_LIBRARY_PATH "$gost94sum" 'a b' empty random > got
"$rhash" --gost94 'a b' empty random > want
cmp got want
env -u LD_LIBRARY_PATH "$gost94sum" --check --quiet got
echo "installed gost94sum: ok"
