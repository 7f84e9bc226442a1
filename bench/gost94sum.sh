#!/usr/bin/env bash
# gost94sum against rhash --gost94, timed with hyperfine: one large file,
# then many files on one thread (where gost94sum hashes up to 16 at once
# through the multi-buffer kernel) and on every CPU. The files are made once
# in a scratch directory and read from the page cache. Ends with rhash's
# mean time over gost94sum's for each case.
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
cmp <("$gost94sum" -j 1 many/*) <(rhash --gost94 many/*) >/dev/null ||
    { echo "gost94sum -j 1 and rhash disagree" >&2; exit 1; }

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "CPU: $cpu; CPUs: $(nproc); one file of $large_mib MiB; $files files of $file_mib MiB"
hyperfine --warmup 1 --runs 5 --style basic --export-markdown large.md \
    --export-json large.json "rhash --gost94 large" "$gost94sum large"
hyperfine --warmup 1 --runs 3 --style basic --export-markdown many.md \
    --export-json many.json \
    "rhash --gost94 many/*" "$gost94sum -j 1 many/*" "$gost94sum many/*"
cat large.md many.md

# Mean times: the first command of each file is rhash.
means() { grep -o '"mean": *[0-9.e+-]*' "$1" | sed 's/.*: *//'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mapfile -t l < <(means large.json)
mapfile -t m < <(means many.json)
echo
echo "x rhash (CPU: $cpu):"
printf '  %-32s %s\n' \
    "one file of $large_mib MiB:" "$(ratio "${l[0]}" "${l[1]}") (target >= 3)" \
    "-j 1, $files files of $file_mib MiB:" "$(ratio "${m[0]}" "${m[1]}") (target >= 6)" \
    "$(nproc) threads, $files files:" "$(ratio "${m[0]}" "${m[2]}")"
