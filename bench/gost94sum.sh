#!/usr/bin/env bash
# gost94sum against rhash --gost94, timed with hyperfine: one large file,
# then many files on one thread (where gost94sum hashes up to 16 at once
# through the multi-buffer kernel) and on every CPU. The files are made once
# in a scratch directory and read from the page cache. Ends with rhash's
# time over gost94sum's for each case, the median of ROUNDS rounds that run
# the two back to back, so that a slow spell of a shared machine falls on
# both.
#   bench/gost94sum.sh [BUILD [LARGE_MIB [FILES [FILE_MIB [ROUNDS]]]]]
set -euo pipefail
build=${1:-build} large_mib=${2:-256} files=${3:-64} file_mib=${4:-4}
rounds=${5:-7}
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

# Wall-clock nanoseconds of one run of a command, its output dropped.
nanoseconds() {
    local start
    start=$(date +%s%N)
    "$@" >/dev/null
    echo $(($(date +%s%N) - start))
}
# The median over the rounds of the first command's time over the second's.
paired_ratio() {
    local peer=$1 ours=$2 r
    for ((r = 0; r < rounds; r++)); do
        awk -v a="$(nanoseconds bash -c "$peer")" \
            -v b="$(nanoseconds bash -c "$ours")" 'BEGIN { print a / b }'
    done | sort -g | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.2f (lowest %.2f, highest %.2f)", m, v[1], v[NR] }'
}
echo
echo "x rhash, median of $rounds paired rounds (CPU: $cpu):"
printf '  %-32s %s\n' \
    "one file of $large_mib MiB:" \
    "$(paired_ratio "rhash --gost94 large" "$gost94sum large") (target >= 3)" \
    "-j 1, $files files of $file_mib MiB:" \
    "$(paired_ratio "rhash --gost94 many/*" "$gost94sum -j 1 many/*") (target >= 6)" \
    "$(nproc) threads, $files files:" \
    "$(paired_ratio "rhash --gost94 many/*" "$gost94sum many/*")"
