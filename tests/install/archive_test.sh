#!/usr/bin/env bash
# Makes the build's release archive with CPack, into a scratch directory, and
# checks that it holds what a consumer of this platform needs, and that the
# documents' links resolve inside it.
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

# The documents' links lead somewhere in the installed copy too: every
# relative link of the README and of the documents beside it.
(cd "$work" && cmake -E tar xf "$archive")
doc="$work/$top/share/doc/Fenmark"
for page in "$doc"/README.md "$doc"/docs/*.md; do
  [[ -f $page ]] || continue
  while IFS= read -r link; do
    target=${link%%#*}
    [[ -z $target ]] && continue
    if [[ -e $(dirname "$page")/$target ]]; then
      echo "${page#"$doc"/} links to $target"
    else
      echo "BROKEN LINK in ${page#"$doc"/}: $target"
      status=1
    fi
  done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:' || true)
done
exit "$status"
