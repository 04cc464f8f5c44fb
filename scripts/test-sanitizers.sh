#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each kind in a build
# directory of its own beside the ordinary one:
#
#   scripts/test-sanitizers.sh address_undefined   every test, with
#       AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
#       (build-asan)
#   scripts/test-sanitizers.sh thread              the probe's tests, whose two
#       threads share the socket and the counters, with ThreadSanitizer
#       (build-tsan; only the probe's targets are built)
#   scripts/test-sanitizers.sh                     both
#
# Any report fails the run: the builds stop at the first one. Exits nonzero on
# failure; FENMARK_SKIP_SANITIZERS=1 skips (exit 77, which CTest reports as
# skipped). Namespace tests need root, as in the ordinary run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
skip=77
jobs=2

if [[ ${FENMARK_SKIP_SANITIZERS:-0} == 1 ]]; then
  echo "test-sanitizers: skipped (FENMARK_SKIP_SANITIZERS=1)"
  exit $skip
fi
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(address_undefined thread)

"$root/scripts/install-deps.sh"

configure() {
  local build=$1 sanitize=$2
  echo "test-sanitizers: configuring $build (-fsanitize=$sanitize)"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENMARK_SANITIZE="$sanitize" -DFENMARK_BUILD_BENCH=OFF -DFENMARK_WARNINGS_AS_ERRORS=ON >/dev/null
}

build_targets() {
  local build=$1
  shift
  echo "test-sanitizers: building $build"
  local log=$build/sanitizer-build.log
  if ! cmake --build "$build" -j "$jobs" "$@" >"$log" 2>&1; then
    tail -n 80 "$log"
    return 1
  fi
}

run_address_undefined() {
  local build=${FENMARK_ASAN_BUILD_DIR:-$root/build-asan}
  configure "$build" address,undefined
  build_targets "$build"
  echo "test-sanitizers: every test under AddressSanitizer and UndefinedBehaviorSanitizer"
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

# ThreadSanitizer maps its shadow memory at fixed places, which some kernels'
# address randomisation gets in the way of; without randomisation it works.
tsan_runner() {
  local probe=$1
  if "$probe" --gtest_list_tests >/dev/null 2>&1; then
    return
  fi
  if setarch "$(uname -m)" -R "$probe" --gtest_list_tests >/dev/null 2>&1; then
    echo "setarch $(uname -m) -R"
    return
  fi
  echo "test-sanitizers: $probe does not start under ThreadSanitizer:" >&2
  "$probe" --gtest_list_tests >&2 || true
  return 1
}

run_thread() {
  local build=${FENMARK_TSAN_BUILD_DIR:-$root/build-tsan}
  configure "$build" thread
  build_targets "$build" --target probe_unit_test probe_settle_test probe_netns_test \
    stress_test fenmark_agent
  local runner
  runner=$(tsan_runner "$build/tests/probe/probe_unit_test")
  echo "test-sanitizers: the probe's tests under ThreadSanitizer"
  # No suppressions: ACE comes uninstrumented, but it synchronises through
  # the pthread calls that the tool intercepts, and it has reported nothing.
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    $runner ctest --test-dir "$build" --output-on-failure -j "$jobs" -L probe
}

for kind in "${kinds[@]}"; do
  case $kind in
    address_undefined|asan) run_address_undefined ;;
    thread|tsan) run_thread ;;
    *) echo "test-sanitizers: unknown kind '$kind' (address_undefined, thread)" >&2; exit 2 ;;
  esac
done
