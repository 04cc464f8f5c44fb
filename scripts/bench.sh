#!/usr/bin/env bash
# Builds and runs the benchmarks (bench/), then prints a summary of the
# figures that have goals: ParseAgentReply per call, the receive path's
# replies counted per second beside a bare recvfrom loop, WlanAdhocStart_ and
# WlanAdhocStop_ against the simulated service, and the host's peak memory.
# Needs root: everything that sends runs in network namespaces that the
# benchmark program makes itself. Extra arguments go to the benchmark program
# (e.g. --benchmark_filter=ParseAgentReply).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build

if [[ $(id -u) -ne 0 ]]; then
  echo "bench: needs root, to make the network namespaces that the benchmarks send in" >&2
  exit 1
fi

"$root/scripts/install-deps.sh"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default --target fenmark_bench fenmark_nm_bench >/dev/null

# The benchmarks use the simulated Native Wifi service; should anything load
# the libwlanapi.so beside libFenmark.so, its system bus leads nowhere.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$build/bench/no-system-bus

log=$build/bench/bench.log
json=$build/bench/bench.json
echo "bench: running (about a minute); every run in $log, as JSON in $json"
"$build/bench/fenmark_bench" --benchmark_out="$json" --benchmark_out_format=json "$@" \
  >"$log" 2>&1 || { tail -n 40 "$log"; exit 1; }
sed -n '/^Summary$/,$p' "$log"

# The same round trip over libwlanapi.so and the mock NetworkManager, on a
# bus of its own (the program refuses the machine's system bus).
nm_log=$build/bench/nm-bench.log
"$build/bench/fenmark_nm_bench" --benchmark_out="$build/bench/nm-bench.json" \
  --benchmark_out_format=json >"$nm_log" 2>&1 || { tail -n 40 "$nm_log"; exit 1; }
sed -n '/^Summary$/,$p' "$nm_log" | tail -n +3
