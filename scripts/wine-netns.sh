#!/usr/bin/env bash
# shellcheck disable=SC2317  # cleanup is reached through the EXIT trap
# Runs Windows test programs under Wine inside a network namespace of their own.
#
#   scripts/wine-netns.sh [--netns NAME] [--timeout SECS] [--] PROG.exe [ARG...] [-- PROG.exe [ARG...]]...
#
# Without --netns the script re-executes itself under `unshare -n`, so the
# programs see only a loopback interface (brought up here).  With --netns it
# enters a namespace made beforehand with `ip netns add` (veth pairs and all).
# Each later `--` starts another program; all run against one fresh prefix and
# one wineserver.  Exit status: 0 when every program exits 0, else the status
# of the first that did not; 124 for a program stopped by the timeout (default
# 600 s per program, 0 for none).  DLLs in a system32/ folder beside a
# program are installed into the prefix's system directory before it runs.
#
# Why all this: Wine's sockets belong to the wineserver process, not to the
# program.  A server that started outside the namespace (a lingering one from
# an earlier wineboot is enough) would put the programs' traffic on the host's
# network while the programs still list the namespace's interfaces.  So the
# prefix is fresh, the server is started in here, and its namespace is checked
# before any program runs.
set -euo pipefail

readonly WINE=/usr/lib/wine/wine64
readonly WINESERVER_BIN=/usr/lib/wine/wineserver
readonly ME=wine-netns

say() { printf '%s: %s\n' "$ME" "$*" >&2; }
die() { say "error: $*"; exit 2; }
verbose() { [[ ${FENMARK_WINE_NETNS_VERBOSE:-0} == 1 ]] && say "$*"; return 0; }
usage() {
  cat >&2 <<'EOF'
usage: wine-netns.sh [--netns NAME] [--timeout SECS] [--] PROG.exe [ARG...] [-- PROG.exe [ARG...]]...
  --netns NAME    run inside the existing namespace NAME (ip netns add) instead of a fresh one
  --timeout SECS  stop each program after SECS seconds (default 600, 0 for none)
Must be run as root.  Set FENMARK_WINE_NETNS_VERBOSE=1 to see the namespace checks.
EOF
  exit 2
}

netns=
timeout_s=600
while (( $# )); do
  case $1 in
    --netns) (( $# >= 2 )) || usage; netns=$2; shift 2 ;;
    --netns=*) netns=${1#*=}; shift ;;
    --timeout) (( $# >= 2 )) || usage; timeout_s=$2; shift 2 ;;
    --timeout=*) timeout_s=${1#*=}; shift ;;
    -h|--help) usage ;;
    --) shift; break ;;
    -*) die "unknown option $1" ;;
    *) break ;;
  esac
done
(( $# )) || usage
[[ $timeout_s =~ ^[0-9]+$ ]] || die "--timeout wants whole seconds, got '$timeout_s'"

[[ $(id -u) -eq 0 ]] || die "must run as root (namespaces need it)"

net_ns_of() { readlink "/proc/$1/ns/net" 2>/dev/null; }

# ---------------------------------------------------------------- outer stage
if [[ ${FENMARK_WINE_NETNS_STAGE:-} != inner ]]; then
  # Installing needs the host's network, so it happens before the namespace.
  if [[ ! -x $WINE || ! -x $WINESERVER_BIN ]]; then
    say "installing wine64"
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=900 update >/dev/null ||
      die "apt-get update failed"
    DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=900 \
      install --no-install-recommends wine64 >/dev/null || die "installing wine64 failed"
    [[ -x $WINE && -x $WINESERVER_BIN ]] || die "wine64 installed but $WINE or $WINESERVER_BIN is missing"
  fi

  self=$(readlink -f "${BASH_SOURCE[0]}")
  pass=(--timeout "$timeout_s" --)
  export FENMARK_WINE_NETNS_STAGE=inner
  # The namespace we were started in is, by definition, one to get out of.
  FENMARK_WINE_NETNS_LAUNCH=$(net_ns_of $$) || die "cannot read /proc/$$/ns/net"
  export FENMARK_WINE_NETNS_LAUNCH
  if [[ -n $netns ]]; then
    command -v ip >/dev/null || die "ip (iproute2) not found"
    [[ -e /run/netns/$netns ]] || die "no network namespace named '$netns' (see: ip netns list)"
    exec ip netns exec "$netns" bash "$self" "${pass[@]}" "$@"
  fi
  command -v unshare >/dev/null || die "unshare (util-linux) not found"
  exec unshare --net -- bash "$self" "${pass[@]}" "$@"
fi

# ---------------------------------------------------------------- inner stage
own_ns=$(net_ns_of $$) || die "cannot read /proc/$$/ns/net"

# Namespaces that count as the host's: PID 1's, and the one the outer stage
# ran in.  Some sandboxes deny even root a look at PID 1's namespaces; kernel
# threads always sit in the initial namespace, so kthreadd stands in for it.
host_ns=()
if ns=$(net_ns_of 1); then
  host_ns+=("$ns")
elif [[ $(cat /proc/2/comm 2>/dev/null) == kthreadd ]] && ns=$(net_ns_of 2); then
  host_ns+=("$ns")
fi
[[ -n ${FENMARK_WINE_NETNS_LAUNCH:-} ]] && host_ns+=("$FENMARK_WINE_NETNS_LAUNCH")
(( ${#host_ns[@]} )) || die "cannot tell the host's network namespace (neither PID 1's nor kthreadd's is readable)"

is_host_ns() {
  local h
  for h in "${host_ns[@]}"; do
    [[ $1 == "$h" ]] && return 0
  done
  return 1
}

if is_host_ns "$own_ns"; then
  die "still in the host's network namespace ($own_ns); refusing to start Wine"
fi

# A fresh `unshare -n` has loopback down; programs that talk to themselves need it.
ip link set lo up 2>/dev/null || say "warning: could not bring loopback up"

work=$(mktemp -d "${TMPDIR:-/tmp}/fenmark-wine.XXXXXX")
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEARCH=win64
export WINESERVER=$WINESERVER_BIN
# Mono and Gecko installers are no use to console tests and only slow the boot.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
# No window system: keeps wineboot from trying to reach an X server at all.
unset DISPLAY WAYLAND_DISPLAY

server_started=0
cleanup() {
  local rc=$?
  if (( server_started )); then
    timeout 30 "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
    timeout 30 "$WINESERVER_BIN" -w >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Any wineserver serving this prefix: the one that holds its lock sits in a
# directory named after the prefix's device and inode.
prefix_servers() {
  local dev ino dir pid exe cwd
  dev=$(stat -c %d "$WINEPREFIX") ino=$(stat -c %i "$WINEPREFIX")
  dir=$(printf 'server-%x-%x' "$dev" "$ino")
  for pid in /proc/[0-9]*; do
    pid=${pid#/proc/}
    exe=$(readlink "/proc/$pid/exe" 2>/dev/null) || continue
    [[ ${exe##*/} == wineserver* ]] || continue
    cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null) || continue
    if [[ ${cwd##*/} == "$dir" ]] ||
       grep -qzxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null; then
      printf '%s\n' "$pid"
    fi
  done
}

# The gate in front of every program: a server must exist, and every server
# for this prefix must share our namespace, which is not the host's.
check_server_ns() {
  local pids pid ns
  pids=$(prefix_servers)
  [[ -n $pids ]] || die "no wineserver found for $WINEPREFIX; refusing to run"
  for pid in $pids; do
    ns=$(net_ns_of "$pid") || die "cannot read the namespace of wineserver $pid"
    [[ $ns == "$own_ns" ]] ||
      die "wineserver $pid is in network namespace $ns, not ours ($own_ns); refusing to run"
    if is_host_ns "$ns"; then
      die "wineserver $pid is in the host's network namespace; refusing to run"
    fi
    verbose "wineserver $pid shares $ns"
  done
}

verbose "in $own_ns, host is ${host_ns[*]}"
boot_log=$work/boot.log
server_started=1
if ! "$WINE" wineboot --init >"$boot_log" 2>&1; then
  cat "$boot_log" >&2
  die "wineboot --init failed"
fi
# wineboot leaves its own short-lived server behind; let it go so that the
# persistent one below is the only server this prefix ever has from here on.
timeout 60 "$WINESERVER_BIN" -w >/dev/null 2>&1 || die "wineserver after wineboot did not exit"
"$WINESERVER_BIN" -p >>"$boot_log" 2>&1 || { cat "$boot_log" >&2; die "wineserver -p failed"; }
for _ in $(seq 50); do
  [[ -n $(prefix_servers) ]] && break
  sleep 0.1
done
check_server_ns
verbose "prefix ready after ${SECONDS} s"

# A program may bring DLLs that stand for the system's own: those in a
# system32/ folder beside it are installed into the prefix's system directory
# before it runs (a 64-bit prefix keeps 64-bit system DLLs in system32).
install_system_dlls() {
  local folder dll
  folder=$(dirname "$1")/system32
  [[ -d $folder ]] || return 0
  for dll in "$folder"/*.dll; do
    [[ -e $dll ]] || continue
    cp -f "$dll" "$WINEPREFIX/drive_c/windows/system32/" || die "cannot install $dll"
    verbose "installed $dll as a system DLL"
  done
}

status=0
run_one() {
  local rc=0
  install_system_dlls "$1"
  check_server_ns
  if (( timeout_s > 0 )); then
    timeout --kill-after=10 "$timeout_s" "$WINE" "$@" || rc=$?
  else
    "$WINE" "$@" || rc=$?
  fi
  if (( rc != 0 )); then
    if (( rc == 124 )); then
      say "$1: stopped after ${timeout_s} s"
    else
      say "$1: exit status $rc"
    fi
    (( status == 0 )) && status=$rc
  fi
  return 0
}

cmd=()
for arg in "$@" --; do
  if [[ $arg == -- ]]; then
    (( ${#cmd[@]} )) && run_one "${cmd[@]}"
    cmd=()
  else
    cmd+=("$arg")
  fi
done

exit "$status"
