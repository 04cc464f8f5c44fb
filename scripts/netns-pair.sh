#!/usr/bin/env bash
# Two network namespaces joined by a veth pair and nothing else: no route
# leads out of them, so whatever runs inside reaches only the other side.
# The demo and the Windows suite both stand on it.
#
#   scripts/netns-pair.sh up   LEFT RIGHT LEFT_ADDR/PREFIX RIGHT_ADDR/PREFIX [LEFT_HWADDR]
#   scripts/netns-pair.sh down LEFT RIGHT
#
# "up" makes both namespaces (loopback up), the link between them (named
# "fm-left" and "fm-right" inside them, LEFT_HWADDR fixing the left end's
# hardware address when given) and the two addresses. It refuses namespaces
# that exist already and removes what it made when a step fails. "down"
# removes both namespaces, which takes the link with them; missing ones are
# no error. Must be run as root.
set -euo pipefail

say() { printf 'netns-pair: %s\n' "$*" >&2; }
die() { say "error: $*"; exit 2; }
usage() { sed -n '5,6p' "$0" | sed 's/^# \{0,1\}/usage: /' >&2; exit 2; }

(( $# >= 3 )) || usage
[[ $(id -u) -eq 0 ]] || die "must run as root (namespaces need it)"
command -v ip >/dev/null || die "ip (iproute2) not found"
action=$1 left=$2 right=$3
shift 3

down() {
  ip netns del "$left" 2>/dev/null || true
  ip netns del "$right" 2>/dev/null || true
}

case $action in
  down) down; exit 0 ;;
  up) (( $# == 2 || $# == 3 )) || usage ;;
  *) usage ;;
esac
left_addr=$1 right_addr=$2 left_hw=${3:-}
for ns in "$left" "$right"; do
  [[ ! -e /run/netns/$ns ]] || die "a namespace named $ns exists already"
done

trap 'down' ERR
ip netns add "$left"
ip netns add "$right"
hw=()
[[ -n $left_hw ]] && hw=(address "$left_hw")
ip -n "$left" link add fm-left "${hw[@]}" type veth peer name fm-right netns "$right"
ip -n "$left" addr add "$left_addr" dev fm-left
ip -n "$right" addr add "$right_addr" dev fm-right
for ns in "$left" "$right"; do
  ip -n "$ns" link set lo up
done
ip -n "$left" link set fm-left up
ip -n "$right" link set fm-right up
