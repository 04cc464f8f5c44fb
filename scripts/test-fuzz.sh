#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build of their own, and runs each one from
# its seed corpus (tests/fuzz/corpus/<target>). Exits nonzero on a finding;
# the input that caused it is kept under <build>/fuzz/findings.
#
#   scripts/test-fuzz.sh                  20000 inputs per target (the tests' run)
#   scripts/test-fuzz.sh --runs 500000    more inputs, same fixed seed
#   scripts/test-fuzz.sh --seconds 1800   a long run per target, random seed;
#                                         new inputs are kept for the next one
#   scripts/test-fuzz.sh ... agent_reply  only the targets named
#
# FENMARK_SKIP_FUZZ=1 skips (exit 77, which CTest reports as skipped);
# FENMARK_FUZZ_BUILD_DIR sets the build directory (default build-fuzz).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FENMARK_FUZZ_BUILD_DIR:-$root/build-fuzz}
skip=77

runs=20000
seconds=
targets=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(agent_reply settings_file)

if [[ ${FENMARK_SKIP_FUZZ:-0} == 1 ]]; then
  echo "test-fuzz: skipped (FENMARK_SKIP_FUZZ=1)"
  exit $skip
fi

if ! "$root/scripts/install-deps.sh" clang-14 libclang-rt-14-dev; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "test-fuzz: skipped: clang-14 and libclang-rt-14-dev are needed, and only root installs them"
    exit $skip
  fi
  exit 1
fi

echo "test-fuzz: building the fuzz targets in $build"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFENMARK_BUILD_FUZZ=ON -DFENMARK_SANITIZE=address,undefined -DFENMARK_WARNINGS_AS_ERRORS=ON \
  -DFENMARK_BUILD_TESTS=OFF -DFENMARK_BUILD_TOOLS=OFF -DFENMARK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]/#/fuzz_}" >/dev/null

# Longest input per target: well past the 512-byte receive buffer for a
# datagram, and room for huge lines in a settings file.
declare -A max_len=([agent_reply]=2048 [settings_file]=65536)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
findings=$build/fuzz/findings
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  seeds=$root/tests/fuzz/corpus/$target
  if [[ -n $seconds ]]; then
    # New inputs stay for the next long run; the seeds in the tree are
    # changed only by hand.
    found=$build/fuzz/corpus-$target
    mkdir -p "$found"
    limit=(-max_total_time="$seconds")
  else
    # The short run is the same every time: a fixed seed, from the seeds only.
    found=$(mktemp -d)
    limit=(-runs="$runs" -seed=1)
  fi
  log=$build/fuzz/$target.log
  if "$build/fuzz/fuzz_$target" "${limit[@]}" -max_len="${max_len[$target]:-4096}" \
      -timeout=10 -use_value_profile=1 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$found" "$seeds" >"$log" 2>&1; then
    done_line=$(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)
    echo "test-fuzz: $target: ${done_line#Done }, no finding"
  else
    status=1
    echo "test-fuzz: $target: FINDING (inputs in $findings; the end of $log follows)"
    tail -n 60 "$log"
  fi
  [[ -n $seconds ]] || rm -rf "$found"
done
exit $status
