#!/usr/bin/env bash
# Builds the library in the build types that the main test run does not use
# (Debug, Release, MinSizeRel; RelWithDebInfo is the test build itself), for
# Linux and for Windows, as a user or a packager would: warnings stay
# warnings. Each platform is one Ninja Multi-Config tree that builds the
# library target alone in each type (the build-types-linux and
# build-types-windows workflow presets, build-types-*/ beside the sources,
# kept between runs). The Windows half needs root (it installs the toolchain)
# and is skipped without it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
readonly root

say() { printf 'test-build-types: %s\n' "$*" >&2; }

failed=0
# The build's own lines go to a log that is shown when it fails.
workflow() { # PLATFORM
  local preset=build-types-$1 log=$root/build-types-$1/workflow.log start=$SECONDS
  mkdir -p "$root/build-types-$1"
  if (cd "$root" && cmake --workflow --preset "$preset") >"$log" 2>&1; then
    say "PASS $1: Debug, Release, MinSizeRel ($((SECONDS - start)) s)"
  else
    tail -n 30 "$log" >&2
    say "FAIL $1 (log: $log)"
    failed=1
  fi
}

if ! "$root/scripts/install-deps.sh" ninja-build; then
  say "skipped: ninja-build is needed, and only root installs it"
  exit 77
fi
workflow linux

if [[ $(id -u) -eq 0 ]]; then
  "$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  FENMARK_ACE_MINGW_PREFIX=$("$root/scripts/build-ace-mingw.sh" | tail -n1)
  export FENMARK_ACE_MINGW_PREFIX
  workflow windows
else
  say "the Windows builds need root (they install the toolchain); not built"
fi
exit "$failed"
