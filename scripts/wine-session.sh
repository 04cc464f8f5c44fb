#!/usr/bin/env bash
# shellcheck disable=SC2317  # functions reached through traps
# The Wine session of one test run: a pair of network namespaces (the Windows
# side and its peer, scripts/netns-pair.sh), and in the Windows side the one
# wineserver that serves the run's prefix. Every program of the run then goes
# through scripts/wine-run.sh, which enters that namespace and checks the
# server before it starts anything.
#
#   scripts/wine-session.sh start DIR --arch ARCH --netns WIN PEER \
#       --link WIN_ADDR/PREFIX PEER_ADDR/PREFIX WIN_HWADDR
#   scripts/wine-session.sh stop DIR
#
# DIR holds the prefix (booted once, kept between runs) and, while a session
# is up, session.env (the namespaces' names and the architecture). "start"
# ends a stale session that it finds first; "stop" takes everything down,
# namespaces included. Must be run as root.
set -euo pipefail
readonly ME=wine-session
# shellcheck source=lib/wine.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib/wine.sh"
self=$(readlink -f "${BASH_SOURCE[0]}")
pair=$(dirname "$self")/netns-pair.sh

usage() { sed -n '9,11p' "$self" | sed 's/^# \{0,1\}//' >&2; exit 2; }
(( $# >= 2 )) || usage
action=$1 dir=$2
shift 2
[[ $(id -u) -eq 0 ]] || die "must run as root (namespaces need it)"

# Inside the Windows side's namespace: start or stop the server.
if [[ $action == _inner-start || $action == _inner-stop ]]; then
  wine_use_arch "$1"
  wine_environment "$dir/prefix"
  if [[ $action == _inner-stop ]]; then
    stop_server
    exit 0
  fi
  require_own_namespace
  start_server "$dir/server.log"
  start_services "$dir/server.log"
  exit 0
fi

stop() {
  [[ -f $dir/session.env ]] || return 0
  # shellcheck source=/dev/null
  source "$dir/session.env"
  if [[ -e /run/netns/$WIN_NS ]]; then
    ip netns exec "$WIN_NS" bash "$self" _inner-stop "$dir" "$ARCH" || true
  else
    (wine_use_arch "$ARCH"; wine_environment "$dir/prefix"; stop_server)
  fi
  "$pair" down "$WIN_NS" "$PEER_NS"
  rm -f "$dir/session.env"
}

case $action in
  stop) stop; exit 0 ;;
  start) ;;
  *) usage ;;
esac

arch= win_ns= peer_ns= link=()
while (( $# )); do
  case $1 in
    --arch) arch=$2; shift 2 ;;
    --netns) win_ns=$2 peer_ns=$3; shift 3 ;;
    --link) link=("$2" "$3" "$4"); shift 4 ;;
    *) die "unknown argument $1" ;;
  esac
done
[[ -n $arch && -n $win_ns && -n $peer_ns && ${#link[@]} == 3 ]] || usage
wine_use_arch "$arch"
wine_install

mkdir -p "$dir"
stop
trap 'stop' ERR
"$pair" up "$win_ns" "$peer_ns" "${link[@]}"
printf 'WIN_NS=%q\nPEER_NS=%q\nARCH=%q\n' "$win_ns" "$peer_ns" "$arch" >"$dir/session.env"
FENMARK_WINE_LAUNCH_NS=$(net_ns_of $$) || die "cannot read /proc/$$/ns/net"
export FENMARK_WINE_LAUNCH_NS
ip netns exec "$win_ns" bash "$self" _inner-start "$dir" "$arch"
say "up: $win_ns (${link[0]}) and $peer_ns (${link[1]}), prefix $dir/prefix"
