#!/usr/bin/env bash
# The test command: installs what is missing, then builds everything and runs
# every test through CTest (the default workflow preset, in build/). Probe
# tests make their own network namespaces and need root; without it they skip
# and say why.
#
#   scripts/test.sh          everything
#   scripts/test.sh quick    everything but the long workflows (the Windows
#                            suite, the build types, the sanitizers, the
#                            fuzzers): the quick workflow preset
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
workflow=${1:-default}
[[ $workflow == default || $workflow == quick ]] ||
  { echo "test: unknown workflow '$workflow' (default or quick)" >&2; exit 2; }

"$root/scripts/install-deps.sh"
cd "$root"
cmake --workflow --preset "$workflow"
