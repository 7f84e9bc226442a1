#!/usr/bin/env bash
# What an installed prefix holds: the library with its SONAME and version
# links, both headers, the pkg-config file, the CMake package, gost94sum
# and (when built) the REXX package beside the library.
set -euo pipefail
prefix=$1 libdir=$2 with_kapril=$3
lib=$prefix/$libdir
fail() { echo "FAIL: $*" >&2; exit 1; }

for f in "$lib/libvelmoran.so.1.2.0" "$prefix/include/velmoran.h" \
         "$prefix/include/velmoran.hpp" "$lib/pkgconfig/velmoran.pc" \
         "$lib/cmake/Velmoran/VelmoranConfig.cmake" \
         "$lib/cmake/Velmoran/VelmoranConfigVersion.cmake" \
         "$prefix/bin/gost94sum"; do
    [ -f "$f" ] || fail "missing $f"
done
[ "$(readlink "$lib/libvelmoran.so.1")" = libvelmoran.so.1.2.0 ] ||
    fail "libvelmoran.so.1 does not point at libvelmoran.so.1.2.0"
[ "$(readlink "$lib/libvelmoran.so")" = libvelmoran.so.1 ] ||
    fail "libvelmoran.so does not point at libvelmoran.so.1"
soname=$(readelf -d "$lib/libvelmoran.so.1.2.0" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = libvelmoran.so.1 ] || fail "SONAME is '$soname'"
if [ "$with_kapril" = ON ]; then
    [ -f "$lib/libkapril.so" ] || fail "missing $lib/libkapril.so"
    [ "$(readlink "$lib/libKAPRIL.so")" = libkapril.so ] ||
        fail "libKAPRIL.so does not point at libkapril.so"
fi
echo "layout of $prefix: ok"
