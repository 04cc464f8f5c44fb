#!/usr/bin/env bash
# Installs the build into a fresh prefix and consumes it from outside the
# tree, as a user would: a CMake project through find_package(Fenmark), and a
# C host built with the flags that pkg-config gives. Each host runs one start
# and one stop inside a network namespace of its own (only loopback), against
# the simulated service: no agent answers, so the start switches and the stop
# must bring the interface back to the network it was on.
#
#   consumer_test.sh BUILD_DIR SIMWLAN STATE_TOOL SCENARIO
set -euo pipefail
build=$1 simwlan=$2 state_tool=$3 scenario=$4
here=$(cd "$(dirname "$0")" && pwd)

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: the hosts run in a network namespace, which needs root"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# The library's own files, by the names that consumers rely on.
lib=$(find "$prefix" -name 'libFenmark.so.*.*.*' ! -name '*.debug' | head -n1)
[[ -n $lib ]] || { echo "no versioned libFenmark.so in $prefix"; exit 1; }
soname=$(readelf -d "$lib" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p')
[[ -e $(dirname "$lib")/$soname && -e $(dirname "$lib")/libFenmark.so ]] ||
  { echo "the SONAME link $soname or the link libFenmark.so is missing"; exit 1; }
for file in include/fenmark/fenmark.h; do
  [[ -f $prefix/$file ]] || { echo "missing $file"; exit 1; }
done

run_host() { # NAME PROGRAM
  local state=$work/$1-state.json
  rm -f "$state"
  echo "== $1"
  unshare --net -- env USERPROFILE="$work" FENMARK_WLANAPI="$simwlan" \
    FENMARK_SIMWLAN_SCENARIO="$scenario" FENMARK_SIMWLAN_STATE_FILE="$state" \
    sh -c 'ip link set lo up && exec "$0"' "$2"
  # Back on the network it was on, and the ad hoc profile gone.
  "$state_tool" "$state" | tee "$work/$1-state.txt"
  grep -q 'connected, on profile "home"' "$work/$1-state.txt" ||
    { echo "$1: the interface is not back on its network"; exit 1; }
  if grep -q qevadhoc "$work/$1-state.txt"; then
    echo "$1: the ad hoc profile is left behind"
    exit 1
  fi
}

# CMake: find_package(Fenmark) and the imported target.
cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
run_host find_package "$work/consumer/fenmark_consumer"

# pkg-config: the flags alone build a C host.
pc=$(dirname "$(find "$prefix" -name fenmark.pc | head -n1)")
flags=$(PKG_CONFIG_PATH=$pc pkg-config --cflags --libs fenmark)
libdir=$(PKG_CONFIG_PATH=$pc pkg-config --variable=libdir fenmark)
echo "pkg-config --cflags --libs fenmark: $flags"
# shellcheck disable=SC2086  # the flags are words
cc -o "$work/pkg-config-host" "$here/consumer/host.c" $flags -Wl,-rpath,"$libdir"
run_host pkg-config "$work/pkg-config-host"
