#!/usr/bin/env bash
# gost94sum against rhash --gost94, timed with hyperfine: one large file,
# then many files on one thread and on every CPU. The files are made once
# in a scratch directory and read from the page cache.
#   bench/gost94sum.sh [BUILD [LARGE_MIB [FILES [FILE_MIB]]]]
set -euo pipefail
build=${1:-build} large_mib=${2:-256} files=${3:-64} file_mib=${4:-4}
gost94sum=$(cd "$build/bin" && pwd)/gost94sum
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"

head -c $((large_mib << 20)) /dev/urandom > large
mkdir many
for i in $(seq 1 "$files"); do
    head -c $((file_mib << 20)) /dev/urandom > "many/$i"
done
cmp <("$gost94sum" large) <(rhash --gost94 large) >/dev/null ||
    { echo "gost94sum and rhash disagree" >&2; exit 1; }

echo "CPUs: $(nproc); one file of $large_mib MiB; $files files of $file_mib MiB"
hyperfine --warmup 1 --runs 5 --style basic --export-markdown large.md \
    "rhash --gost94 large" "$gost94sum large"
hyperfine --warmup 1 --runs 3 --style basic --export-markdown many.md \
    "rhash --gost94 many/*" "$gost94sum -j 1 many/*" "$gost94sum many/*"
cat large.md many.md
