# shellcheck shell=bash
# Debian's own source packages, for what Debian ships built for Linux only
# (ACE and pugixml for the Windows build): the version apt would install, a
# deb-src entry derived from the machine's binary one when there is none, and
# the download and unpacking of one package's sources.
#
# Callers define log and die before sourcing.

readonly DEB_SRC_FILE=/etc/apt/sources.list.d/fenmark-deb-src

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -q -y \
    -o DPkg::Lock::Timeout=900 -o Acquire::Retries=3 "$@"
}

# The version that apt would install of a binary package, empty if none.
candidate_version() { # PACKAGE
  apt-cache policy "$1" 2>/dev/null | awk '$1 == "Candidate:" && $2 != "(none)" { print $2 }'
}

# Debian's upstream part of a package version: 7.0.8+dfsg-2+b1 -> 7.0.8.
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
# that no archive host is written down anywhere.
add_deb_src() {
  local tmp
  tmp=$(mktemp)
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    awk '/^[[:space:]]*#/ { next } /^Types:/ { print "Types: deb-src"; next } { print }' \
      /etc/apt/sources.list.d/debian.sources >"$tmp"
    install -m 0644 "$tmp" "$DEB_SRC_FILE.sources"
  elif [[ -f /etc/apt/sources.list ]] && grep -qE '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list; then
    sed -nE 's/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/p' /etc/apt/sources.list >"$tmp"
    install -m 0644 "$tmp" "$DEB_SRC_FILE.list"
  else
    rm -f "$tmp"
    die "no Debian entry in /etc/apt/sources.list or sources.list.d/debian.sources to derive a deb-src entry from"
  fi
  rm -f "$tmp"
  log "added a deb-src entry in $DEB_SRC_FILE.*"
}

# Downloads the source package that builds BINARY (at VERSION when given) and
# unpacks it into DIR/src; DIR/dl keeps the downloaded files.
unpack_source_package() { # BINARY VERSION DIR
  local binary=$1 version=$2 dir=$3 dsc request=$1
  [[ -n $version ]] && request="$binary=$version"
  command -v dpkg-source >/dev/null || apt_get install --no-install-recommends dpkg-dev >/dev/null
  if ! have_deb_src; then
    add_deb_src
    apt_get update >/dev/null
  elif ! apt-cache showsrc "$binary" 2>/dev/null | grep -q '^Package:'; then
    apt_get update >/dev/null
  fi
  mkdir -p "$dir/dl"
  # apt downloads as _apt, which must be able to write there.
  id _apt >/dev/null 2>&1 && chown _apt "$dir/dl"
  (cd "$dir/dl" && apt_get source --download-only "$request" >"$dir/download.log" 2>&1) ||
    { cat "$dir/download.log" >&2; die "could not fetch the source package of $request"; }
  dsc=$(find "$dir/dl" -maxdepth 1 -name '*.dsc' | head -n1)
  [[ -n $dsc ]] || die "no .dsc among the downloaded files of $request"
  # It warns that it cannot check the signature; apt has checked the files.
  dpkg-source -x "$dsc" "$dir/src" >"$dir/unpack.log" 2>&1 ||
    { cat "$dir/unpack.log" >&2; die "dpkg-source -x failed for $request"; }
}
