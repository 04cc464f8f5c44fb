#!/usr/bin/env bash
# shellcheck disable=SC2317  # cleanup is reached through the EXIT trap
# The Windows suite: cross-builds Fenmark.dll and the Windows test programs
# with mingw-w64, checks the DLL's export and import tables, and runs the
# programs under Wine in a network namespace of their own, joined by a veth
# pair to a second one where the reference agent (a Linux program) answers.
#
#   scripts/test-windows.sh [--agent PATH]
#
#   --agent PATH   the Linux reference agent (default: FENMARK_AGENT, else
#                  built in FENMARK_BUILD_DIR, default build/)
#
# Environment:
#   FENMARK_SKIP_WINDOWS=1      skip the suite (exit status 77)
#   FENMARK_WINDOWS_BUILD_DIR   the Windows build tree (default build-windows/)
#   FENMARK_JOBS                parallel compile jobs (default 2)
#
# The last line is the summary, "windows: N passed, N failed[, N skipped]".
# Exit status: 0 when everything passed, 77 when skipped, 1 otherwise.
#
# Nothing reaches this machine's network: the programs and their wineserver
# run in the namespace that this script makes (scripts/wine-netns.sh checks
# the server's namespace before every program), every address lives in the
# two namespaces, and they have no route anywhere else.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly root
readonly ME=test-windows
readonly TRIPLE=x86_64-w64-mingw32
readonly OBJDUMP=$TRIPLE-objdump

# The link between the two sides. The Windows side's hardware address fixes
# the machine id that its probe carries: the address's bytes in the order
# 0 5 2 7 4 1 6 3, three digits each (bytes 6 and 7 are zero).
readonly WIN_ADDRESS=10.203.9.1 WIN_MASK=255.255.255.0 WIN_PREFIX=24
readonly WIN_HWADDR=02:fe:0a:cb:09:01
readonly WIN_MACHINE_ID=002001010000009254000203
readonly AGENT_ADDRESS=10.203.9.2

say() { printf '%s: %s\n' "$ME" "$*" >&2; }
die() { say "error: $*"; exit 1; }

agent=${FENMARK_AGENT:-}
while (( $# )); do
  case $1 in
    --agent) (( $# >= 2 )) || die "--agent wants a path"; agent=$2; shift 2 ;;
    --agent=*) agent=${1#*=}; shift ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1" ;;
  esac
done

skip() {
  say "skipped: $*"
  printf 'windows: 0 passed, 0 failed, 1 skipped\n'
  exit 77
}
[[ ${FENMARK_SKIP_WINDOWS:-0} == 1 ]] && skip "FENMARK_SKIP_WINDOWS=1"
[[ $(id -u) -eq 0 ]] || skip "needs root for network namespaces and packages"

jobs=${FENMARK_JOBS:-2}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || die "FENMARK_JOBS must be a positive integer"
win_build=${FENMARK_WINDOWS_BUILD_DIR:-$root/build-windows}
linux_build=${FENMARK_BUILD_DIR:-$root/build}

# ------------------------------------------------------------ the results
passed=0 failed=0 skipped=0
pass() { passed=$((passed + 1)); say "PASS $*"; }
fail() { failed=$((failed + 1)); say "FAIL $*"; }

# ------------------------------------------------------------ tools and libraries
start=$SECONDS
"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  wine64 googletest dpkg-dev
ace_prefix=$("$root/scripts/build-ace-mingw.sh" --linkage static | tail -n1)
ace_dll_prefix=$("$root/scripts/build-ace-mingw.sh" --linkage shared | tail -n1)
pugixml_source=$("$root/scripts/pugixml-source.sh" | tail -n1)

if [[ -z $agent ]]; then
  cmake -S "$root" -B "$linux_build" >/dev/null
  cmake --build "$linux_build" --target fenmark_agent -j "$jobs" >/dev/null
  agent=$linux_build/bin/fenmark_agent
fi
[[ -x $agent ]] || die "no reference agent at $agent"

# ------------------------------------------------------------ the Windows build
say "building the Windows tree in $win_build"
cmake -S "$root" -B "$win_build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMARK_WARNINGS_AS_ERRORS=ON \
  -DFENMARK_ACE_MINGW_PREFIX="$ace_prefix" \
  -DFENMARK_PUGIXML_SOURCE_DIR="$pugixml_source" \
  -DFENMARK_BUILD_TESTS=ON -DFENMARK_BUILD_TOOLS=OFF -DFENMARK_BUILD_BENCH=OFF >/dev/null
build_log=$win_build/fenmark-build.log
if ! cmake --build "$win_build" -j "$jobs" >"$build_log" 2>&1; then
  tail -n 40 "$build_log" >&2
  die "the Windows build failed (log: $build_log)"
fi
# The DLL that links ACE as libACE.dll, for hosts that use ACE themselves, and
# the host that shares its log.
win_build_ace_dll=${FENMARK_WINDOWS_ACE_DLL_BUILD_DIR:-$root/build-windows-ace-dll}
cmake -S "$root" -B "$win_build_ace_dll" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENMARK_WARNINGS_AS_ERRORS=ON \
  -DFENMARK_ACE_MINGW_PREFIX="$ace_dll_prefix" -DFENMARK_ACE_LINKAGE=shared \
  -DFENMARK_PUGIXML_SOURCE_DIR="$pugixml_source" \
  -DFENMARK_BUILD_TESTS=ON -DFENMARK_BUILD_TOOLS=OFF -DFENMARK_BUILD_BENCH=OFF >/dev/null
if ! cmake --build "$win_build_ace_dll" -j "$jobs" --target fenmark_shared_log_test \
     >"$win_build_ace_dll/fenmark-build.log" 2>&1; then
  tail -n 40 "$win_build_ace_dll/fenmark-build.log" >&2
  die "the Windows build with libACE.dll failed (log: $win_build_ace_dll/fenmark-build.log)"
fi
say "built in $((SECONDS - start)) s"
dll=$win_build/bin/Fenmark.dll
ace_dll_dll=$win_build_ace_dll/bin/Fenmark.dll
tests=$win_build/windows-tests
tests_ace_dll=$win_build_ace_dll/windows-tests-ace-dll

# ------------------------------------------------------------ the DLL's tables
# Exactly the two functions, by their plain names, in both builds.
exports_of() {
  "$OBJDUMP" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    awk '/^[[:space:]]+\[ *[0-9]+\]/ { print $NF }' | sort | tr '\n' ' '
}
for built in "$dll" "$ace_dll_dll"; do
  exports=$(exports_of "$built")
  if [[ $exports == "WlanAdhocStart_ WlanAdhocStop_ " ]]; then
    pass "$built exports WlanAdhocStart_ and WlanAdhocStop_ and nothing else"
  else
    fail "$built exports: ${exports:-nothing}"
  fi
done

# Only DLLs that every Windows installation has: ACE and the C++ runtime are
# linked in, and wlanapi.dll is loaded at run time, never imported.
system_dlls=' advapi32.dll iphlpapi.dll kernel32.dll msvcrt.dll mswsock.dll netapi32.dll shlwapi.dll user32.dll ws2_32.dll wsock32.dll '
imports=$("$OBJDUMP" -p "$dll" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | tr '\n' ' ')
unexpected=
for name in $imports; do
  [[ $system_dlls == *" $name "* ]] || unexpected+=" $name"
done
if [[ -n $imports && -z $unexpected ]]; then
  pass "Fenmark.dll imports only system DLLs: $imports"
else
  fail "Fenmark.dll imports DLLs that are not the system's:${unexpected:- (no import table)}"
fi

# The build with libACE.dll imports the system's DLLs and those shipped beside
# it: libACE.dll and the toolchain's runtime DLLs that it needs.
shipped=" $(cd "$ace_dll_prefix/bin" && ls -- *.dll | tr '[:upper:]' '[:lower:]' | tr '\n' ' ')"
imports=$("$OBJDUMP" -p "$ace_dll_dll" | awk '/DLL Name:/ { print tolower($3) }' | sort -u | tr '\n' ' ')
unexpected=
for name in $imports; do
  [[ $system_dlls == *" $name "* || $shipped == *" $name "* ]] || unexpected+=" $name"
done
if [[ " $imports" == *" libace.dll "* && -z $unexpected ]]; then
  pass "Fenmark.dll with libACE.dll imports the system's DLLs and those shipped beside it: $imports"
else
  fail "Fenmark.dll with libACE.dll imports:${unexpected:- no libACE.dll}"
fi

# ------------------------------------------------------------ the namespaces
tag=$$
win_ns=fm-win-$tag agent_ns=fm-agent-$tag
win_link=fmw$tag agent_link=fma$tag
work=$(mktemp -d "${TMPDIR:-/tmp}/fenmark-windows.XXXXXX")
agent_pid=
cleanup() {
  local rc=$?
  if [[ -n $agent_pid ]]; then
    kill "$agent_pid" 2>/dev/null || true
    wait "$agent_pid" 2>/dev/null || true
  fi
  ip netns del "$win_ns" 2>/dev/null || true
  ip netns del "$agent_ns" 2>/dev/null || true
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

ip netns add "$win_ns"
ip netns add "$agent_ns"
ip -n "$win_ns" link set lo up
ip -n "$agent_ns" link set lo up
ip -n "$win_ns" link add "$win_link" address "$WIN_HWADDR" type veth peer name "$agent_link" netns "$agent_ns"
ip -n "$win_ns" addr add "$WIN_ADDRESS/$WIN_PREFIX" dev "$win_link"
ip -n "$agent_ns" addr add "$AGENT_ADDRESS/$WIN_PREFIX" dev "$agent_link"
ip -n "$win_ns" link set "$win_link" up
ip -n "$agent_ns" link set "$agent_link" up

# The agent answers the first probe with a reply too long for the prober's
# buffer and then a wired one; the prober must drop the first and still count
# the second. Then it leaves, so the later starts find nobody.
overlong=$(printf 'x%.0s' $(seq 600))
agent_log=$work/agent.log
ip netns exec "$agent_ns" "$agent" --reply "$overlong" --reply '0,0,caf\xc3\xa9 agent' \
  --count 1 --seconds 900 >"$agent_log" 2>&1 &
agent_pid=$!
for _ in $(seq 100); do
  grep -q '^listening' "$agent_log" && break
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q '^listening' "$agent_log" || { cat "$agent_log" >&2; die "the reference agent did not start"; }

# ------------------------------------------------------------ the programs
results=$work/results
mkdir -p "$results"
names=() programs=()
add_program() { # NAME PROGRAM [ARG...]
  local name=$1
  shift
  names+=("$name")
  programs+=(-- "$@" "--gtest_output=xml:Z:$results/$name.xml")
}
# The run with the agent goes first: it is the only probe the agent answers.
add_program agent-round-trip "$tests/fenmark_round_trip_test.exe" '--gtest_filter=AgentAnswers.*'
add_program library "$tests/fenmark_windows_test.exe"
add_program missing-entry-point "$tests/no_connect/fenmark_missing_entry_point_test.exe"
add_program round-trips "$tests/fenmark_round_trip_test.exe" '--gtest_filter=-AgentAnswers.*'
add_program shared-ace-log "$tests_ace_dll/fenmark_shared_log_test.exe"

say "running ${#names[@]} Windows programs under Wine in $win_ns"
wine_status=0
# The simulated service is installed as the prefix's system wlanapi.dll, and
# Wine is told to prefer it to its own.
WINEDLLOVERRIDES=wlanapi=n \
FENMARK_WINDOWS_TEST_LINK="$WIN_ADDRESS $WIN_MASK $WIN_HWADDR" \
FENMARK_WINDOWS_TEST_AGENT=1 \
FENMARK_SIMWLAN_SCENARIO="Z:$tests/office_scenario.json" \
  "$root/scripts/wine-netns.sh" --netns "$win_ns" --timeout 300 "${programs[@]}" || wine_status=$?

# gtest's XML: the totals on the root element, one element per skipped case.
attribute() { sed -n "s/.*<testsuites[^>]* $1=\"\([0-9]*\)\".*/\1/p" "$2" | head -n1; }
for name in "${names[@]}"; do
  xml=$results/$name.xml
  if [[ ! -s $xml ]]; then
    fail "$name: the program left no results"
    continue
  fi
  total=$(attribute tests "$xml") failures=$(attribute failures "$xml")
  errors=$(attribute errors "$xml") disabled=$(attribute disabled "$xml")
  skips=$(grep -c 'result="skipped"' "$xml" || true)
  total=${total:-0} failures=${failures:-0} errors=${errors:-0} disabled=${disabled:-0}
  ok=$((total - failures - errors - skips - disabled))
  passed=$((passed + ok)) failed=$((failed + failures + errors)) skipped=$((skipped + skips))
  say "$name: $ok passed, $((failures + errors)) failed, $skips skipped"
done
(( wine_status == 0 )) || (( failed > 0 )) || fail "Wine exited with status $wine_status"

# What reached the agent: one probe from the Windows side, carrying its
# machine id, and nothing after it.
kill "$agent_pid" 2>/dev/null || true
wait "$agent_pid" 2>/dev/null || true
agent_pid=
probes=$(grep -c '^probe from ' "$agent_log" || true)
if [[ $probes == 1 ]] &&
   grep -qE "^probe from $WIN_ADDRESS:[0-9]+ 0,0,[^,]+,$WIN_MACHINE_ID\$" "$agent_log"; then
  pass "the agent received one probe from $WIN_ADDRESS with machine id $WIN_MACHINE_ID"
else
  cat "$agent_log" >&2
  fail "the agent's log does not show the one expected probe"
fi

say "finished in $((SECONDS - start)) s"
printf 'windows: %d passed, %d failed, %d skipped\n' "$passed" "$failed" "$skipped"
(( failed == 0 ))
