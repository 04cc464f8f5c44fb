#!/usr/bin/env bash
# shellcheck disable=SC2317  # functions reached through "quietly" and the EXIT trap
# Cross-builds ACE's core library for Windows (mingw-w64, POSIX thread model,
# x64 or x86) from Debian's own source package, and installs headers and the
# library into a cache outside the clone, keyed by ACE's version, the target
# and the linkage.  The build takes several minutes, so a later run that finds
# a complete cache returns at once.
#
#   scripts/build-ace-mingw.sh [--arch x86_64|i686] [--linkage static|shared]
#
# x86_64 (the default) builds for 64-bit Windows, i686 for 32-bit Windows.
# static (the default): lib/libACE.a, for a self-contained Fenmark.dll.
# shared: ACE's DLL, bin/libACE.dll (the name ACE's MinGW build gives it),
# with lib/libACE.dll.a, its import library, and the toolchain's runtime DLLs
# that it needs, in bin/ beside it.
#
# The last line on stdout is the install prefix, whether built or found:
#   ACE_PREFIX=$(scripts/build-ace-mingw.sh | tail -n1)
#
# Environment:
#   FENMARK_CACHE_DIR        the machine's cache (default /var/cache/fenmark)
#   FENMARK_ACE_MINGW_CACHE  install prefix (default
#                            FENMARK_CACHE_DIR/ace-<version>-<target>-<linkage>)
#   FENMARK_ACE_MINGW_JOBS   parallel compile jobs (default 2)
#   FENMARK_ACE_KEEP_WORK=1  keep the build tree even after success
#   FENMARK_ACE_FULL=1       a static build of all of ACE's core library, not
#                            only the objects in lib/ace-static-objects.txt
set -euo pipefail

readonly STAMP=.fenmark-ace-complete
readonly JOBS=${FENMARK_ACE_MINGW_JOBS:-2}
readonly CACHE_DIR=${FENMARK_CACHE_DIR:-/var/cache/fenmark}

log() { printf 'build-ace-mingw: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# Everything noisy goes to one log; on failure its tail is what the user needs.
LOG=/dev/null
quietly() {
  if [[ $LOG == /dev/null ]]; then
    # No log yet: keep stderr, which is where apt says what went wrong.
    "$@" >/dev/null || { log "command failed: $*"; return 1; }
  elif ! "$@" >>"$LOG" 2>&1; then
    log "command failed: $*"
    tail -n 40 "$LOG" >&2
    return 1
  fi
}

# The stamp is written last, so a build cut short leaves no stamp and is redone.
# A static library of some objects only records which list it was built
# from, and serves while that list stands; a full one serves always.
is_complete() {
  local built
  [[ -f $1/$STAMP && -f $1/include/ace/config.h ]] || return 1
  built=$(sed -n 's/^objects=//p' "$1/$STAMP")
  [[ -z $built || $built == "$OBJECTS_DIGEST" ]] || return 1
  if [[ $LINKAGE == shared ]]; then
    [[ -f $1/bin/libACE.dll && -f $1/lib/libACE.dll.a ]]
  else
    [[ -f $1/lib/libACE.a ]]
  fi
}

finish_with() {
  printf '%s\n' "$1"
  exit 0
}

# shellcheck source=lib/debian-source.sh
source "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib/debian-source.sh"

# Most of ACE's core library is never linked by a static build of Fenmark;
# compiling only what is, saves most of the build's minutes.
OBJECTS_LIST=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/lib/ace-static-objects.txt
readonly OBJECTS_LIST
OBJECTS_DIGEST=$(sha256sum "$OBJECTS_LIST" | cut -c1-16)
readonly OBJECTS_DIGEST
objects_version() { awk '$1 == "version" { print $2 }' "$OBJECTS_LIST"; }
listed_objects() { grep -E '^[A-Za-z0-9_]+\.o$' "$OBJECTS_LIST"; }

APT_UPDATED=0
apt_update_once() {
  if (( APT_UPDATED == 0 )); then
    quietly apt_get update
    APT_UPDATED=1
  fi
}

LINKAGE=static
ARCH=x86_64
while (( $# )); do
  case $1 in
    --arch) (( $# >= 2 )) || die "--arch wants x86_64 or i686"; ARCH=$2; shift 2 ;;
    --arch=*) ARCH=${1#*=}; shift ;;
    --linkage) (( $# >= 2 )) || die "--linkage wants static or shared"; LINKAGE=$2; shift 2 ;;
    --linkage=*) LINKAGE=${1#*=}; shift ;;
    *) die "unknown argument $1" ;;
  esac
done
[[ $LINKAGE == static || $LINKAGE == shared ]] || die "--linkage is static or shared, not '$LINKAGE'"
[[ $ARCH == x86_64 || $ARCH == i686 ]] || die "--arch is x86_64 or i686, not '$ARCH'"
readonly TRIPLE=$ARCH-w64-mingw32
# Debian spells the architecture with a dash in package names.
readonly PACKAGES=("g++-mingw-w64-${ARCH//_/-}-posix" "binutils-mingw-w64-${ARCH//_/-}"
  dpkg-dev perl make xz-utils)

# The toolchain's runtime DLLs that the DLLs in a folder import, and those
# that these import in turn, copied into the folder. The system's own DLLs
# are not the toolchain's, so the compiler does not find them.
ship_runtime_dlls() {
  local folder=$1 dll runtime found more=1
  while (( more )); do
    more=0
    for dll in "$folder"/*.dll; do
      for runtime in $("$TRIPLE-objdump" -p "$dll" | awk '/DLL Name:/ { print $3 }'); do
        [[ -e $folder/$runtime ]] && continue
        found=$("$TRIPLE-g++-posix" -print-file-name="$runtime")
        [[ $found == /* && -f $found ]] || continue
        cp "$found" "$folder/"
        log "shipping $runtime beside libACE.dll"
        more=1
      done
    done
  done
}

[[ $JOBS =~ ^[1-9][0-9]*$ ]] || die "FENMARK_ACE_MINGW_JOBS must be a positive integer, got '$JOBS'"

# A cache named by the caller needs no look-up at all.
if [[ -n ${FENMARK_ACE_MINGW_CACHE:-} ]] && is_complete "$FENMARK_ACE_MINGW_CACHE"; then
  finish_with "$FENMARK_ACE_MINGW_CACHE"
fi

[[ $(id -u) -eq 0 ]] || die "must run as root (it installs packages with apt-get)"
for tool in apt-get apt-cache dpkg-query flock; do
  command -v "$tool" >/dev/null || die "$tool not found; this script expects Debian"
done

DEB_VERSION=$(candidate_version libace-dev)
if [[ -z $DEB_VERSION ]]; then
  apt_update_once
  DEB_VERSION=$(candidate_version libace-dev)
fi
[[ -n $DEB_VERSION ]] || die "apt knows no libace-dev package"
ACE_VERSION=$(upstream_of "$DEB_VERSION")
PREFIX=${FENMARK_ACE_MINGW_CACHE:-$CACHE_DIR/ace-$ACE_VERSION-$TRIPLE-$LINKAGE}
is_complete "$PREFIX" && finish_with "$PREFIX"

# Two builds racing for the same prefix would each take minutes and then
# clobber one another; the second waits and then finds the first one's result.
mkdir -p "$(dirname "$PREFIX")"
exec 9>"$PREFIX.lock"
if ! flock -n 9; then
  log "another build of $PREFIX is running; waiting for it"
  flock 9
fi
is_complete "$PREFIX" && finish_with "$PREFIX"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/fenmark-ace-mingw.XXXXXX")
LOG=$WORK/build.log
: >"$LOG"
STAGE=
cleanup() {
  local rc=$?
  [[ -n $STAGE ]] && rm -rf "$STAGE"
  if (( rc != 0 )); then
    log "failed; build tree and full log kept in $WORK"
  elif [[ ${FENMARK_ACE_KEEP_WORK:-0} == 1 ]]; then
    log "build tree kept in $WORK"
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT

log "building ACE $ACE_VERSION for $TRIPLE ($LINKAGE) into $PREFIX (several minutes)"
start=$SECONDS

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if (( ${#missing[@]} )); then
  log "installing ${missing[*]}"
  apt_update_once
  quietly apt_get install --no-install-recommends "${missing[@]}"
fi
for tool in "$TRIPLE-gcc-posix" "$TRIPLE-g++-posix" "$TRIPLE-ar" "$TRIPLE-windres" dpkg-source perl make; do
  command -v "$tool" >/dev/null || die "$tool is still missing after installing packages"
done

unpack_source_package libace-dev "" "$WORK"

export ACE_ROOT=$WORK/src
unset MPC_ROOT
unpacked=$(sed -n 's/^#define ACE_VERSION "\(.*\)"$/\1/p' "$ACE_ROOT/ace/Version.h")
[[ $unpacked == "$ACE_VERSION" ]] ||
  die "source package holds ACE '$unpacked', expected $ACE_VERSION; set FENMARK_ACE_MINGW_CACHE to place it explicitly"

if [[ $LINKAGE == static ]]; then
  cat >"$ACE_ROOT/ace/config.h" <<'EOF'
// Cross-built for Windows with mingw-w64; only the static library is built
// from this tree, so users need no -DACE_AS_STATIC_LIBS of their own.
#ifndef ACE_AS_STATIC_LIBS
#  define ACE_AS_STATIC_LIBS 1
#endif
#include "ace/config-win32.h"
EOF
  only='static_libs_only = 1'
  mpc_options=(-static)
else
  cat >"$ACE_ROOT/ace/config.h" <<'EOF'
// Cross-built for Windows with mingw-w64 as ACE's DLL.
#include "ace/config-win32.h"
EOF
  only='shared_libs_only = 1'
  mpc_options=()
fi

# Through ccache when there is one, in the cache that Fenmark's own builds
# use: a prefix lost to a clean-up then recompiles little.
launcher=
if command -v ccache >/dev/null; then
  launcher="ccache "
  export CCACHE_DIR=$CACHE_DIR/ccache CCACHE_BASEDIR=$WORK CCACHE_NOHASHDIR=true
  mkdir -p "$CCACHE_DIR"
fi

cat >"$ACE_ROOT/include/makeinclude/platform_macros.GNU" <<EOF
CROSS_COMPILE = $TRIPLE-
$only
debug = 0
include \$(ACE_ROOT)/include/makeinclude/platform_mingw32.GNU
# The mingw platform file names the unsuffixed compilers, which may be the
# win32 thread model; the library's users build with the POSIX one.
CC = $launcher\$(CROSS_COMPILE)gcc-posix
CXX = $launcher\$(CROSS_COMPILE)g++-posix
EOF

(cd "$ACE_ROOT/ace" && quietly perl "$ACE_ROOT/bin/mpc.pl" -type gnuace "${mpc_options[@]}" ace.mpc)
[[ -f $ACE_ROOT/ace/GNUmakefile.ACE ]] || die "MPC generated no GNUmakefile.ACE"

subset=0
if [[ $LINKAGE == static && ${FENMARK_ACE_FULL:-0} != 1 && $(objects_version) == "$ACE_VERSION" ]]; then
  subset=1
fi
if (( subset )); then
  # ACE's makefile builds any one object by name; the archive is ours.
  log "compiling the $(listed_objects | wc -l) objects that Fenmark links (log: $LOG)"
  mapfile -t objects < <(listed_objects | sed 's|^|.obj/|')
  (cd "$ACE_ROOT/ace" && quietly make -f GNUmakefile.ACE -j"$JOBS" "${objects[@]}")
  (cd "$ACE_ROOT/ace" && quietly "$TRIPLE-ar" rcs libACE.a "${objects[@]}")
else
  log "compiling (log: $LOG)"
  (cd "$ACE_ROOT/ace" && quietly make -f GNUmakefile.ACE -j"$JOBS")
fi
# Stage next to the final place and rename, so the prefix is never half-filled.
STAGE=$PREFIX.partial.$$
rm -rf "$STAGE"
mkdir -p "$STAGE/lib" "$STAGE/include" "$STAGE/share/doc/ace"
if [[ $LINKAGE == static ]]; then
  lib=$(find "$ACE_ROOT" -name libACE.a -type f | head -n1)
  [[ -n $lib ]] || die "make finished but produced no libACE.a"
  cp "$lib" "$STAGE/lib/libACE.a"
else
  # ACE's MinGW build names its DLL libACE.dll, and the import library
  # refers to it by that name.
  dll=$(find "$ACE_ROOT/ace" -name libACE.dll -type f | head -n1)
  implib=$(find "$ACE_ROOT/ace" -name libACE.dll.a -type f | head -n1)
  [[ -n $dll && -n $implib ]] || die "make finished but produced no libACE.dll and import library"
  mkdir -p "$STAGE/bin"
  cp "$dll" "$STAGE/bin/libACE.dll"
  cp "$implib" "$STAGE/lib/libACE.dll.a"
  ship_runtime_dlls "$STAGE/bin"
fi
# Template definitions live in .cpp files that the headers include, so those
# travel with the headers; object directories do not.
(cd "$ACE_ROOT" && find ace \( -name '.obj' -o -name '.shobj' \) -prune -o \
   -type f \( -name '*.h' -o -name '*.inl' -o -name '*.cpp' \) -print0 |
   xargs -0 cp --parents -t "$STAGE/include")
cp "$ACE_ROOT/COPYING" "$STAGE/share/doc/ace/COPYING"
[[ -f $STAGE/include/ace/config.h && -f $STAGE/include/ace/OS_main.h ]] ||
  die "headers did not reach the staging directory"

compiler=$("$TRIPLE-g++-posix" -dumpfullversion)
{
  printf 'ace_version=%s\n' "$ACE_VERSION"
  printf 'debian_package_version=%s\n' "$DEB_VERSION"
  printf 'target=%s\n' "$TRIPLE"
  printf 'compiler=%s-g++-posix %s\n' "$TRIPLE" "$compiler"
  printf 'linkage=%s\n' "$LINKAGE"
  [[ $LINKAGE == static ]] && printf 'cppflags=-DACE_AS_STATIC_LIBS\n'
  (( subset )) && printf 'objects=%s\n' "$OBJECTS_DIGEST"
  printf 'libs=-lws2_32 -lmswsock -liphlpapi -lwsock32 -lnetapi32\n'
} >"$STAGE/$STAMP.tmp"

rm -rf "$PREFIX"
mv "$STAGE" "$PREFIX"
mv "$PREFIX/$STAMP.tmp" "$PREFIX/$STAMP"
sync -f "$PREFIX/$STAMP" 2>/dev/null || true

log "done in $(( SECONDS - start )) s"
finish_with "$PREFIX"
