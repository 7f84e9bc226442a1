#!/usr/bin/env bash
# Each page through `mandoc -T lint` (warnings and worse) and `groff -ww`;
# any message at all fails.
set -euo pipefail
mandoc=$1 groff=$2; shift 2
failed=0
for page in "$@"; do
    out=$("$mandoc" -T lint -W warning "$page" 2>&1 || true)
    out+=$("$groff" -ww -z -mandoc "$page" 2>&1 || true)
    if [ -n "$out" ]; then
        printf '%s\n' "$out" >&2
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "$# manual pages: no warnings"
