#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each kind in a build
# directory of its own beside the ordinary one (their workflow presets):
#
#   scripts/test-sanitizers.sh address_undefined   every test, with
#       AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer
#       (the sanitizers preset, build-asan)
#   scripts/test-sanitizers.sh thread              the probe's tests, whose two
#       threads share the socket and the counters, with ThreadSanitizer
#       (the thread-sanitizer preset, build-tsan; only the probe's targets)
#   scripts/test-sanitizers.sh                     both
#
# Any report fails the run. Exits nonzero on failure. Namespace tests need
# root, as in the ordinary run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(address_undefined thread)

"$root/scripts/install-deps.sh"
cd "$root"

# The build's own lines would bury the tests' output; they go to a log that
# is shown when the build fails.
workflow() { # PRESET [LAUNCHER...]
  local preset=$1 log
  shift
  log=$(mktemp)
  if "$@" cmake --workflow --preset "$preset" >"$log" 2>&1; then
    grep -vE '^\[ *[0-9]+%\]|^(Scanning|Consolidate|Building|Linking)' "$log"
    rm -f "$log"
    return 0
  fi
  tail -n 120 "$log"
  rm -f "$log"
  return 1
}

# ThreadSanitizer maps its shadow memory at fixed places, which some kernels'
# address randomisation gets in the way of; without randomisation (which
# every process of the run inherits) it works.
tsan_launcher() {
  local probe=$root/build-tsan/tests/probe/probe_unit_test
  cmake --preset thread-sanitizer >/dev/null
  cmake --build --preset thread-sanitizer --target probe_unit_test >/dev/null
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

for kind in "${kinds[@]}"; do
  case $kind in
    address_undefined|asan) workflow sanitizers ;;
    thread|tsan)
      # No suppressions: ACE comes uninstrumented, but it synchronises through
      # the pthread calls that the tool intercepts, and it has reported nothing.
      launcher=$(tsan_launcher)
      # shellcheck disable=SC2086  # the launcher is a command and its words
      workflow thread-sanitizer $launcher ;;
    *) echo "test-sanitizers: unknown kind '$kind' (address_undefined, thread)" >&2; exit 2 ;;
  esac
done
