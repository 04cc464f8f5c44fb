#!/usr/bin/env bash
# Unpacks pugixml's sources from Debian's own source package into a cache
# outside the clone, keyed by the version that libpugixml-dev has here.  The
# Windows build of the simulated Native Wifi service compiles them: Debian
# ships pugixml's headers and Linux libraries only, and the parser is not
# header-only without its .cpp.
#
# The last line on stdout is the directory that holds src/pugixml.cpp:
#   PUGIXML_SOURCE=$(scripts/pugixml-source.sh | tail -n1)
#
# Environment:
#   FENMARK_CACHE_DIR             the machine's cache (default /var/cache/fenmark)
#   FENMARK_PUGIXML_SOURCE_CACHE  where to unpack (default FENMARK_CACHE_DIR/pugixml-src-<version>)
set -euo pipefail

readonly STAMP=.fenmark-pugixml-complete

log() { printf 'pugixml-source: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }
# shellcheck source=lib/debian-source.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib/debian-source.sh"

is_complete() {
  [[ -f $1/$STAMP && -f $1/src/pugixml.cpp && -f $1/src/pugixml.hpp && -f $1/src/pugiconfig.hpp ]]
}

if [[ -n ${FENMARK_PUGIXML_SOURCE_CACHE:-} ]] && is_complete "$FENMARK_PUGIXML_SOURCE_CACHE"; then
  printf '%s\n' "$FENMARK_PUGIXML_SOURCE_CACHE"
  exit 0
fi

[[ $(id -u) -eq 0 ]] || die "must run as root (it uses apt-get)"

version=$(candidate_version libpugixml-dev)
if [[ -z $version ]]; then
  apt_get update >/dev/null
  version=$(candidate_version libpugixml-dev)
fi
[[ -n $version ]] || die "apt knows no libpugixml-dev package"
cache=${FENMARK_PUGIXML_SOURCE_CACHE:-${FENMARK_CACHE_DIR:-/var/cache/fenmark}/pugixml-src-$(upstream_of "$version")}
if is_complete "$cache"; then
  printf '%s\n' "$cache"
  exit 0
fi

mkdir -p "$(dirname "$cache")"
exec 9>"$cache.lock"
flock 9
if is_complete "$cache"; then
  printf '%s\n' "$cache"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fenmark-pugixml.XXXXXX")
trap 'rm -rf "$work"' EXIT
unpack_source_package libpugixml-dev "$version" "$work"

stage=$cache.partial.$$
rm -rf "$stage"
mkdir -p "$stage/src"
cp "$work/src/src/pugixml.cpp" "$work/src/src/pugixml.hpp" "$work/src/src/pugiconfig.hpp" "$stage/src/"
for notice in LICENSE.md readme.txt; do
  [[ -f $work/src/$notice ]] && cp "$work/src/$notice" "$stage/"
done
printf 'debian_package_version=%s\n' "$version" >"$stage/$STAMP"
rm -rf "$cache"
mv "$stage" "$cache"
log "unpacked pugixml $version into $cache"
printf '%s\n' "$cache"
