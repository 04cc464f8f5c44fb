#!/usr/bin/env bash
# Runs one Windows program under Wine inside a network namespace, never in the
# host's: the runner that CTest puts in front of every Windows test program
# (CMAKE_CROSSCOMPILING_EMULATOR), listing their tests included.
#
#   scripts/wine-run.sh --session DIR --arch ARCH [--timeout SECS] [--env NAME=VALUE]...
#       PROGRAM.exe [ARG...]
#
# Each --env puts one variable into the program's environment.
# While a session is up in DIR (scripts/wine-session.sh), the program runs in
# the session's namespace against its server. Without one (the listing of
# tests that CTest does before a run, or a run by hand) it runs under
# `unshare -n`, with only loopback, and a server started and stopped around
# it; a lock on DIR keeps two such runs off the prefix at once.
#
# DLLs in a system32/ folder beside the program are installed into the
# prefix's system directory first. Exit status: the program's; 124 when
# stopped by the timeout (default 600 s, 0 for none); 2 when refused.
set -euo pipefail
readonly ME=wine-run
# shellcheck source=lib/wine.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib/wine.sh"
self=$(readlink -f "${BASH_SOURCE[0]}")

dir= arch= timeout_s=600 stage=outer
while (( $# )); do
  case $1 in
    --session) dir=$2; shift 2 ;;
    --arch) arch=$2; shift 2 ;;
    --timeout) timeout_s=$2; shift 2 ;;
    --stage) stage=$2; shift 2 ;;
    --env) [[ $2 == [A-Za-z_]*=* ]] || die "--env wants NAME=VALUE, got '$2'"; export "${2?}"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
(( $# )) && [[ -n $dir && -n $arch ]] ||
  die "usage: wine-run.sh --session DIR --arch ARCH [--timeout SECS] PROGRAM.exe [ARG...]"
[[ $timeout_s =~ ^[0-9]+$ ]] || die "--timeout wants whole seconds, got '$timeout_s'"
[[ $(id -u) -eq 0 ]] || die "must run as root (namespaces need it)"
wine_use_arch "$arch"
pass=(--session "$dir" --arch "$arch" --timeout "$timeout_s")

case $stage in
  outer)
    wine_install
    FENMARK_WINE_LAUNCH_NS=$(net_ns_of $$) || die "cannot read /proc/$$/ns/net"
    export FENMARK_WINE_LAUNCH_NS
    if [[ -f $dir/session.env ]]; then
      # shellcheck source=/dev/null
      source "$dir/session.env"
      [[ $ARCH == "$arch" ]] || die "the session in $dir is for $ARCH, not $arch"
      [[ -e /run/netns/$WIN_NS ]] || die "the session's namespace $WIN_NS is gone; stop the session"
      exec ip netns exec "$WIN_NS" bash "$self" "${pass[@]}" --stage session -- "$@"
    fi
    mkdir -p "$dir"
    exec 9>"$dir/lock"
    flock 9
    exec unshare --net -- bash "$self" "${pass[@]}" --stage alone -- "$@"
    ;;
  session)
    require_own_namespace
    wine_environment "$dir/prefix"
    exec_status=0
    run_program "$timeout_s" "$@" || exec_status=$?
    exit "$exec_status"
    ;;
  alone)
    require_own_namespace
    wine_environment "$dir/prefix"
    trap 'stop_server' EXIT
    start_server "$dir/server.log"
    exec_status=0
    run_program "$timeout_s" "$@" || exec_status=$?
    exit "$exec_status"
    ;;
  *) die "unknown stage $stage" ;;
esac
