#!/usr/bin/env bash
# Every ELF file in the given folders: no RUNPATH or RPATH entry may be
# empty or relative, since the loader resolves such an entry against the
# current directory. Entries are absolute or start at $ORIGIN.
set -euo pipefail
failures=0 checked=0
for dir in "$@"; do
    for f in "$dir"/*; do
        [ -f "$f" ] && [ ! -L "$f" ] || continue
        [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] ||
            continue
        checked=$((checked + 1))
        paths=$(readelf -d "$f" |
            sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
        while IFS= read -r path; do
            [ -n "$path" ] || continue
            IFS=: read -r -a entries <<<"$path:"
            # A trailing ':' ends the last entry; one more is an empty one.
            for entry in "${entries[@]}"; do
                case $entry in
                /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
                *)
                    echo "FAIL: $f: entry '$entry' in [$path]" >&2
                    failures=$((failures + 1))
                    ;;
                esac
            done
        done <<<"$paths"
    done
done
echo "runpath: $checked ELF files, $failures bad entries"
[ "$checked" -gt 0 ] && [ "$failures" = 0 ]
