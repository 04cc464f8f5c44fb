#!/usr/bin/env bash
# Builds the library in the build types that the main test run does not use
# (Debug, Release, MinSizeRel; RelWithDebInfo is the test build itself), for
# Linux and for Windows, as a user or a packager would: warnings stay
# warnings. Each build is the library target alone, in build-types/ beside
# the sources, kept between runs. Exit status 77 (skipped) with
# FENMARK_SKIP_BUILD_TYPES=1; the Windows half needs root (it installs the
# toolchain) and is skipped without it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
readonly root
base=${FENMARK_BUILD_TYPES_DIR:-$root/build-types}
jobs=${FENMARK_JOBS:-2}
types=(Debug Release MinSizeRel)

say() { printf 'test-build-types: %s\n' "$*" >&2; }
if [[ ${FENMARK_SKIP_BUILD_TYPES:-0} == 1 ]]; then
  say "skipped: FENMARK_SKIP_BUILD_TYPES=1"
  exit 77
fi

failed=0
build() { # NAME CMAKE-ARG...
  local name=$1 dir=$base/$1
  shift
  local start=$SECONDS
  if cmake -S "$root" -B "$dir" -DFENMARK_BUILD_TESTS=OFF -DFENMARK_BUILD_TOOLS=OFF \
       -DFENMARK_BUILD_BENCH=OFF "$@" >"$base/$name.log" 2>&1 &&
     cmake --build "$dir" --target Fenmark -j "$jobs" >>"$base/$name.log" 2>&1; then
    say "PASS $name ($((SECONDS - start)) s)"
  else
    tail -n 30 "$base/$name.log" >&2
    say "FAIL $name (log: $base/$name.log)"
    failed=1
  fi
}

mkdir -p "$base"
for type in "${types[@]}"; do
  build "linux-$type" -DCMAKE_BUILD_TYPE="$type"
done

if [[ $(id -u) -eq 0 ]]; then
  "$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  ace_prefix=$("$root/scripts/build-ace-mingw.sh" | tail -n1)
  for type in "${types[@]}"; do
    build "windows-$type" -DCMAKE_BUILD_TYPE="$type" \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DFENMARK_ACE_MINGW_PREFIX="$ace_prefix"
  done
else
  say "the Windows builds need root (they install the toolchain); not built"
fi
exit "$failed"
