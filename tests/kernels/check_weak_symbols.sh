#!/bin/sh
# Fails if an object built with vector flags defines a weak or unique
# symbol: the linker keeps one copy of such a symbol for the whole library,
# and that copy, built with AVX2 or AVX-512, could then run on a CPU without
# them. Each argument is a file listing objects, one a line.
status=0
count=0
for list in "$@"; do
    while IFS= read -r object; do
        [ -n "$object" ] || continue
        count=$((count + 1))
        weak=$(nm -C "$object" | awk '$2 ~ /^[WVu]$/')
        if [ -n "$weak" ]; then
            echo "$object defines weak symbols:"
            echo "$weak"
            status=1
        fi
    done < "$list"
done
if [ "$count" -eq 0 ]; then
    echo "no objects to check"
    exit 1
fi
echo "$count vector objects checked"
exit $status
