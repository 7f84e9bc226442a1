#!/usr/bin/env bash
# Runs the README's examples against an installed prefix. A block headed by
# a line "`NAME`:" is written to the file NAME; in a ```console block each
# "$ " line is run (standard error joined to standard output) in the same
# scratch directory, and the lines after it must be exactly its output.
set -euo pipefail
readme=$1 prefix=$2 libdir=$3
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

export PATH=$prefix/bin:$PATH
export LD_LIBRARY_PATH=$prefix/$libdir
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export CMAKE_PREFIX_PATH=$prefix

failures=0 commands=0
command='' expected='' have_command=0

run_pending() {
    [ "$have_command" = 1 ] || return 0
    local got
    got=$(cd "$work" && bash -c "$command" 2>&1) || true
    commands=$((commands + 1))
    if [ "$got" != "$expected" ]; then
        failures=$((failures + 1))
        echo "FAIL: \$ $command" >&2
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$got") >&2 || true
    fi
    have_command=0 command='' expected=''
}

file='' block='' caption=''
while IFS= read -r line; do
    if [ -z "$block" ]; then
        if [[ $line =~ ^\`([^\`]+)\`:$ ]]; then
            caption=${BASH_REMATCH[1]}
        elif [[ $line =~ ^\`\`\`([a-z]*)$ ]]; then
            block=${BASH_REMATCH[1]:-text}
            if [ -n "$caption" ]; then
                file=$work/$caption
                : > "$file"
            fi
            caption=''
        elif [ -n "$line" ]; then
            caption=''
        fi
        continue
    fi
    if [ "$line" = '```' ]; then
        [ "$block" = console ] && run_pending
        block='' file=''
        continue
    fi
    if [ -n "$file" ]; then
        printf '%s\n' "$line" >> "$file"
    elif [ "$block" = console ]; then
        if [[ $line == '$ '* ]]; then
            run_pending
            command=${line#\$ } have_command=1
        elif [ "$have_command" = 1 ]; then
            expected+=${expected:+$'\n'}$line
        fi
    fi
done < "$readme"

echo "README examples: $commands commands, $failures failed"
[ "$commands" -gt 0 ] && [ "$failures" = 0 ]
