#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every
# test through CTest. Probe tests make their own network namespaces and need
# root; without it they skip and say why.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENMARK_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMARK_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
