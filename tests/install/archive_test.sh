#!/usr/bin/env bash
# Makes the build's release archive with CPack, into a scratch directory, and
# checks that it holds what a consumer of this platform needs.
#
#   archive_test.sh BUILD_DIR PATH...
#
# Each PATH is relative to the archive's top directory (Fenmark-VERSION-SYSTEM).
set -euo pipefail
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
archive=$(find "$work" -maxdepth 1 -type f \( -name '*.tar.gz' -o -name '*.zip' \) | head -n1)
[[ -n $archive ]] || { cat "$work/cpack.log"; echo "CPack made no archive"; exit 1; }
echo "archive: $(basename "$archive")"
(cd "$work" && cmake -E tar tf "$archive") >"$work/contents"
top=$(basename "$archive")
top=${top%.tar.gz}
top=${top%.zip}
status=0
for path in "$@"; do
  if grep -qxF "$top/$path" "$work/contents"; then
    echo "holds $path"
  else
    echo "MISSING $path"
    status=1
  fi
done
exit "$status"
