#!/usr/bin/env bash
# The Windows suite: the windows (x64), windows-x86 and windows-ace-dll
# workflow presets. Each cross-builds Fenmark.dll and the Windows test
# programs with mingw-w64 and runs them through CTest: the DLL's tables,
# version resource and release archive, then every test under Wine in a
# network namespace of its own, joined by a veth pair to a second one where
# the reference agent (a Linux program) answers (tests/windows). Where the
# kernel runs no 32-bit programs, the x86 build's Wine tests are skipped and
# say so.
#
#   scripts/test-windows.sh [--agent PATH]
#
#   --agent PATH   the Linux reference agent (default: FENMARK_AGENT, else
#                  built in build/)
#
# Without root the suite is skipped (exit status 77). This script brings
# what the presets take from the environment: the toolchain, Wine, ACE built
# for Windows (scripts/build-ace-mingw.sh, cached), pugixml's sources and the
# agent. Nothing reaches this machine's network: every Windows program and its
# wineserver run in the namespace that the session makes, checked before each
# program (scripts/wine-run.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
readonly root
say() { printf 'test-windows: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 1; }

agent=${FENMARK_AGENT:-}
while (( $# )); do
  case $1 in
    --agent) (( $# >= 2 )) || die "--agent wants a path"; agent=$2; shift 2 ;;
    --agent=*) agent=${1#*=}; shift ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1" ;;
  esac
done

skip() { say "skipped: $*"; exit 77; }
[[ $(id -u) -eq 0 ]] || skip "needs root for network namespaces and packages"

start=$SECONDS
# The 32-bit Wine comes from Debian's i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=900 update >/dev/null
fi
"$root/scripts/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine64 wine32:i386 googletest dpkg-dev \
  python3-pefile
FENMARK_PUGIXML_SOURCE_DIR=$("$root/scripts/pugixml-source.sh" | tail -n1)
export FENMARK_PUGIXML_SOURCE_DIR
if [[ -z $agent ]]; then
  cmake --preset default >/dev/null
  cmake --build --preset default --target fenmark_agent >/dev/null
  agent=$root/build/bin/fenmark_agent
fi
[[ -x $agent ]] || die "no reference agent at $agent"
export FENMARK_AGENT=$agent

# The build's own lines would bury the tests' output; they go to a log that
# is shown when the build fails.
workflow() { # PRESET (whose build tree is build-PRESET)
  local log=$root/build-$1/workflow.log
  mkdir -p "$root/build-$1"
  say "the $1 workflow (build log: $log)"
  if (cd "$root" && cmake --workflow --preset "$1") >"$log" 2>&1; then
    sed -n '/^Test project/,$p' "$log"
    return 0
  fi
  if grep -q '^Test project' "$log"; then
    sed -n '/^Test project/,$p' "$log"
  else
    tail -n 60 "$log"
  fi
  return 1
}

status=0
FENMARK_ACE_MINGW_PREFIX=$("$root/scripts/build-ace-mingw.sh" --arch x86_64 --linkage static | tail -n1)
export FENMARK_ACE_MINGW_PREFIX
workflow windows || status=1
FENMARK_ACE_MINGW_PREFIX=$("$root/scripts/build-ace-mingw.sh" --arch i686 --linkage static | tail -n1)
workflow windows-x86 || status=1
# The DLL that links ACE as libACE.dll, for hosts that use ACE themselves, and
# the host that shares its log.
FENMARK_ACE_MINGW_PREFIX=$("$root/scripts/build-ace-mingw.sh" --arch x86_64 --linkage shared | tail -n1)
workflow windows-ace-dll || status=1
say "finished in $((SECONDS - start)) s"
exit "$status"
