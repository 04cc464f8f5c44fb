# shellcheck shell=bash
# What the Wine scripts share: the loader for each architecture, how to tell
# the host's network namespace, and the gate that every program passes before
# it runs: the wineserver of its prefix lives in the program's namespace.
#
# Wine's sockets belong to the wineserver process, not to the program. A
# server that started outside the namespace (a lingering one from an earlier
# wineboot is enough) would put the programs' traffic on the host's network
# while the programs still list the namespace's interfaces.
#
# Callers set ME (their name, for messages) before sourcing.

readonly WINESERVER_BIN=/usr/lib/wine/wineserver

say() { printf '%s: %s\n' "$ME" "$*" >&2; }
die() { say "error: $*"; exit 2; }
verbose() { [[ ${FENMARK_WINE_VERBOSE:-0} == 1 ]] && say "$*"; return 0; }

# wine_use_arch x86_64|i686: the loader, the prefix's kind and the Debian
# package that brings them. A 32-bit program runs in a 32-bit prefix, whose
# system directory is system32 as on 32-bit Windows.
wine_use_arch() {
  case $1 in
    x86_64) WINE=/usr/lib/wine/wine64 WINEARCH=win64 WINE_PACKAGES=(wine64) ;;
    i686|x86) WINE=/usr/lib/wine/wine WINEARCH=win32 WINE_PACKAGES=(wine32:i386) ;;
    *) die "no Wine for architecture '$1' (x86_64 or i686)" ;;
  esac
  export WINEARCH
}

# Installing needs the host's network, so it happens before any namespace.
# The 32-bit loader comes from Debian's i386 architecture.
wine_install() {
  [[ -x $WINE && -x $WINESERVER_BIN ]] && return 0
  say "installing ${WINE_PACKAGES[*]}"
  if [[ ${WINE_PACKAGES[*]} == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=900 update >/dev/null ||
    die "apt-get update failed"
  DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=900 \
    install --no-install-recommends "${WINE_PACKAGES[@]}" >/dev/null ||
    die "installing ${WINE_PACKAGES[*]} failed"
  [[ -x $WINE && -x $WINESERVER_BIN ]] || die "Wine installed but $WINE or $WINESERVER_BIN is missing"
}

# The environment every Wine program of ours runs in.
wine_environment() { # PREFIX
  export WINEPREFIX=$1
  export WINEDEBUG=-all
  export WINESERVER=$WINESERVER_BIN
  # Mono and Gecko installers are no use to console tests and only slow the boot.
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
  # No window system: keeps wineboot from trying to reach an X server at all.
  unset DISPLAY WAYLAND_DISPLAY
  # Nor the machine's system bus: a namespace does not isolate its socket,
  # and nothing of ours under Wine has any business there.
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/fenmark-no-system-bus
}

net_ns_of() { readlink "/proc/$1/ns/net" 2>/dev/null; }

# Namespaces that count as the host's: PID 1's, and the one named in
# FENMARK_WINE_LAUNCH_NS (where the outer stage of a script ran). Some
# sandboxes deny even root a look at PID 1's namespaces; kernel threads always
# sit in the initial namespace, so kthreadd stands in for it.
host_namespaces() {
  local ns
  HOST_NS=()
  if ns=$(net_ns_of 1); then
    HOST_NS+=("$ns")
  elif [[ $(cat /proc/2/comm 2>/dev/null) == kthreadd ]] && ns=$(net_ns_of 2); then
    HOST_NS+=("$ns")
  fi
  [[ -n ${FENMARK_WINE_LAUNCH_NS:-} ]] && HOST_NS+=("$FENMARK_WINE_LAUNCH_NS")
  (( ${#HOST_NS[@]} )) || die "cannot tell the host's network namespace (neither PID 1's nor kthreadd's is readable)"
}

is_host_ns() {
  local h
  for h in "${HOST_NS[@]}"; do
    [[ $1 == "$h" ]] && return 0
  done
  return 1
}

# Refuses to go on in the host's namespace; brings loopback up, which a fresh
# `unshare -n` leaves down.
require_own_namespace() {
  host_namespaces
  OWN_NS=$(net_ns_of $$) || die "cannot read /proc/$$/ns/net"
  is_host_ns "$OWN_NS" && die "still in the host's network namespace ($OWN_NS); refusing to start Wine"
  ip link set lo up 2>/dev/null || say "warning: could not bring loopback up"
  verbose "in $OWN_NS, host is ${HOST_NS[*]}"
}

# Any wineserver serving WINEPREFIX: the one that holds its lock sits in a
# directory named after the prefix's device and inode.
prefix_servers() {
  local dev ino dir pid exe cwd
  [[ -d $WINEPREFIX ]] || return 0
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
    [[ $ns == "$OWN_NS" ]] ||
      die "wineserver $pid is in network namespace $ns, not ours ($OWN_NS); refusing to run"
    is_host_ns "$ns" && die "wineserver $pid is in the host's network namespace; refusing to run"
    verbose "wineserver $pid shares $ns"
  done
}

# Boots the prefix when it has never been booted, then starts the one
# persistent server that serves it from here on, in this namespace. A server
# that serves it already (from anywhere) is refused: it might be outside.
start_server() { # LOG
  local log=$1
  [[ -z $(prefix_servers) ]] || die "a wineserver serves $WINEPREFIX already; refusing to share it"
  if [[ ! -f $WINEPREFIX/.fenmark-booted ]]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    if ! "$WINE" wineboot --init >"$log" 2>&1; then
      cat "$log" >&2
      die "wineboot --init failed"
    fi
    # wineboot leaves its own short-lived server behind; let it go so that
    # the persistent one below is the only server this prefix has.
    timeout 60 "$WINESERVER_BIN" -w >/dev/null 2>&1 || die "wineserver after wineboot did not exit"
    touch "$WINEPREFIX/.fenmark-booted"
  fi
  "$WINESERVER_BIN" -p >>"$log" 2>&1 || { cat "$log" >&2; die "wineserver -p failed"; }
  for _ in $(seq 50); do
    [[ -n $(prefix_servers) ]] && break
    sleep 0.1
  done
  check_server_ns
}

# The first program that a server runs starts Wine's own services, which live
# as long as the server and keep the output of whoever started them. A server
# that outlives its first program starts them with its output in LOG, not in a
# test's output, which the test's runner would wait on until the end.
start_services() { # LOG
  "$WINE" cmd.exe /c exit 0 </dev/null >>"$1" 2>&1 || { cat "$1" >&2; die "Wine does not run in $WINEPREFIX"; }
}

stop_server() {
  [[ -n $(prefix_servers) ]] || return 0
  timeout 30 "$WINESERVER_BIN" -k >/dev/null 2>&1 || true
  timeout 30 "$WINESERVER_BIN" -w >/dev/null 2>&1 || true
}

# A program may bring DLLs that stand for the system's own: those in a
# system32/ folder beside it are installed into the prefix's system directory
# before it runs.
install_system_dlls() { # PROGRAM
  local folder dll
  folder=$(dirname "$1")/system32
  [[ -d $folder ]] || return 0
  for dll in "$folder"/*.dll; do
    [[ -e $dll ]] || continue
    cp -f "$dll" "$WINEPREFIX/drive_c/windows/system32/" || die "cannot install $dll"
    verbose "installed $dll as a system DLL"
  done
}

# Runs one program, stopped after TIMEOUT seconds (0: never); its status.
run_program() { # TIMEOUT PROGRAM [ARG...]
  local timeout_s=$1 rc=0
  shift
  install_system_dlls "$1"
  check_server_ns
  if (( timeout_s > 0 )); then
    timeout --kill-after=10 "$timeout_s" "$WINE" "$@" || rc=$?
  else
    "$WINE" "$@" || rc=$?
  fi
  (( rc == 124 )) && say "$1: stopped after ${timeout_s} s"
  return "$rc"
}
