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
#   FENMARK_PUGIXML_SOURCE_CACHE  where to unpack (default /var/cache/fenmark/pugixml-src-<version>)
set -euo pipefail

readonly STAMP=.fenmark-pugixml-complete
readonly DEB_SRC_FILE=/etc/apt/sources.list.d/fenmark-deb-src

log() { printf 'pugixml-source: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

is_complete() {
  [[ -f $1/$STAMP && -f $1/src/pugixml.cpp && -f $1/src/pugixml.hpp && -f $1/src/pugiconfig.hpp ]]
}

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -q -y \
    -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3 "$@"
}

candidate_version() {
  apt-cache policy libpugixml-dev 2>/dev/null | awk '$1 == "Candidate:" && $2 != "(none)" { print $2 }'
}

# 1.13-0.2 -> 1.13
upstream_of() {
  local v=${1#*:}
  v=${v%-*}
  printf '%s\n' "${v%%[+~]*}"
}

have_deb_src() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    grep -qE '^[[:space:]]*(Types:.*[[:space:]]deb-src([[:space:]]|$)|deb-src[[:space:]])' "$f" && return 0
  done
  return 1
}

# The source entry is the machine's own binary entry with another type, so
# that no archive host is written down here.
add_deb_src() {
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    awk '/^[[:space:]]*#/ { next } /^Types:/ { print "Types: deb-src"; next } { print }' \
      /etc/apt/sources.list.d/debian.sources >"$DEB_SRC_FILE.sources.tmp"
    mv "$DEB_SRC_FILE.sources.tmp" "$DEB_SRC_FILE.sources"
  elif [[ -f /etc/apt/sources.list ]] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/p' /etc/apt/sources.list >"$DEB_SRC_FILE.list.tmp"
    mv "$DEB_SRC_FILE.list.tmp" "$DEB_SRC_FILE.list"
  else
    die "no Debian entry to derive a deb-src entry from"
  fi
  log "added a deb-src entry in ${DEB_SRC_FILE}.*"
}

if [[ -n ${FENMARK_PUGIXML_SOURCE_CACHE:-} ]] && is_complete "$FENMARK_PUGIXML_SOURCE_CACHE"; then
  printf '%s\n' "$FENMARK_PUGIXML_SOURCE_CACHE"
  exit 0
fi

[[ $(id -u) -eq 0 ]] || die "must run as root (it uses apt-get)"

updated=0
version=$(candidate_version)
if [[ -z $version ]]; then
  apt_get update >/dev/null
  updated=1
  version=$(candidate_version)
fi
[[ -n $version ]] || die "apt knows no libpugixml-dev package"
cache=${FENMARK_PUGIXML_SOURCE_CACHE:-/var/cache/fenmark/pugixml-src-$(upstream_of "$version")}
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

command -v dpkg-source >/dev/null || apt_get install --no-install-recommends dpkg-dev >/dev/null
if ! have_deb_src; then
  add_deb_src
  updated=0
fi
if ! apt-cache showsrc pugixml 2>/dev/null | grep -q '^Package:'; then
  (( updated )) || apt_get update >/dev/null
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/fenmark-pugixml.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dl"
# apt downloads as _apt, which must be able to write there.
id _apt >/dev/null 2>&1 && chown _apt "$work/dl"
(cd "$work/dl" && apt_get source --download-only "pugixml=$version" >/dev/null) ||
  die "could not fetch the source package of pugixml $version"
dsc=$(find "$work/dl" -maxdepth 1 -name '*.dsc' | head -n1)
[[ -n $dsc ]] || die "no .dsc among the downloaded files"
# It warns that it cannot check the signature; apt has checked the files.
dpkg-source -x "$dsc" "$work/src" >"$work/unpack.log" 2>&1 ||
  { cat "$work/unpack.log" >&2; die "dpkg-source -x failed"; }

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
