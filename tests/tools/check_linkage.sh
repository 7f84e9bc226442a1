#!/bin/sh
# gost94sum carries no copy of the library: it needs libvelmoran.so.1 and
# defines none of the library's code, neither its C functions nor anything
# of its internal namespace (the kernels and what they run on).
set -eu
bin=$1
fail=0
needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if ! echo "$needed" | grep -qx 'libvelmoran\.so\.1'; then
    echo "does not need libvelmoran.so.1:" $needed
    fail=1
fi
defined=$(nm -C --defined-only "$bin" |
    grep -E ' (GOST_|velmoran_)[A-Za-z0-9_]*$| velmoran::internal::' || true)
if [ -n "$defined" ]; then
    echo "defines $(echo "$defined" | wc -l) symbols of the library, such as:"
    echo "$defined" | head -n 5
    fail=1
fi
[ $fail -eq 0 ] && echo "needs libvelmoran.so.1 and holds none of its code"
exit $fail
