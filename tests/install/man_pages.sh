#!/usr/bin/env bash
# `man NAME` finds a page, and renders it, for the commands, for every name
# each version script exports and for the overview pages.
set -euo pipefail
prefix=$1; shift
names=(gost94sum velmoran)
for map in "$@"; do
    case $map in *rexx*) names+=(kapril) ;; esac
    names+=($(sed -n 's/^[[:space:]]*\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]]*;.*/\1/p' "$map"))
done
failed=0
for name in "${names[@]}"; do
    text=$(MANPATH= MANWIDTH=200 man -M "$prefix/share/man" -P cat "$name" 2>&1) || true
    if ! grep -q -- "$name" <<<"$text" || grep -qi "can't open\|no manual entry" <<<"$text"; then
        echo "FAIL: man $name: ${text:0:200}" >&2
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "man pages for ${#names[@]} names: ok"
