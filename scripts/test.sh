#!/usr/bin/env bash
# The test command: installs what is missing, then builds everything and runs
# every test through CTest (the default workflow preset, in build/). Probe
# tests make their own network namespaces and need root; without it they skip
# and say why.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

"$root/scripts/install-deps.sh"
cd "$root"
cmake --workflow --preset default
