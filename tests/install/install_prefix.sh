#!/usr/bin/env bash
# Installs the build tree BUILD into a fresh PREFIX with cmake --install.
set -euo pipefail
cmake=$1 build=$2 prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
