#!/usr/bin/env bash
# The libFuzzer targets (tests/fuzz), built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz (the fuzz preset).
#
#   scripts/test-fuzz.sh                  the fuzz workflow: 20000 inputs per
#                                         target from the seeds, fixed seed
#   scripts/test-fuzz.sh --seconds 1800 [TARGET...]
#                                         a long run per target, random seed;
#                                         new inputs are kept for the next one
#
# A finding fails the run; its input is kept under build-fuzz/fuzz/findings.
# Without clang-14 and no root to install it, it skips (exit 77, which CTest
# reports as skipped).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
skip=77

seconds=
targets=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(agent_reply settings_file)

if ! "$root/scripts/install-deps.sh" clang-14 libclang-rt-14-dev; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "test-fuzz: skipped: clang-14 and libclang-rt-14-dev are needed, and only root installs them"
    exit $skip
  fi
  exit 1
fi
cd "$root"

if [[ -z $seconds ]]; then
  cmake --workflow --preset fuzz
  exit
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
findings=$build/fuzz/findings
mkdir -p "$findings"
status=0
for target in "${targets[@]}"; do
  found=$build/fuzz/corpus-$target
  mkdir -p "$found"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -use_value_profile=1 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$found" "$root/tests/fuzz/corpus/$target"; then
    status=1
    echo "test-fuzz: $target: FINDING (inputs in $findings)"
  fi
done
exit $status
