#!/usr/bin/env bash
# Puts Debian's kernel (linux-image-amd64) beside the caches, extracted, not
# installed: the test machine boots it and loads its simulated radios
# (mac80211_hwsim), which this machine's own kernel may lack. Idempotent and
# quiet; prints the directory that holds boot/ and lib/modules/.
# Usage: tests/realstack/fetch-kernel.sh
set -euo pipefail
cache=${FENMARK_CACHE_DIR:-/var/cache/fenmark}/realstack

# The image that the metapackage names today, e.g. linux-image-6.1.0-58-amd64.
image=$(apt-cache depends linux-image-amd64 2>/dev/null |
  awk '/Depends: linux-image-[0-9]/ { print $2; exit }')
[[ -n $image ]] || { echo "fetch-kernel: apt-cache knows no linux-image-amd64" >&2; exit 1; }
version=${image#linux-image-}
dir=$cache/$image
if [[ -f $dir/ready ]]; then
  echo "$dir"
  exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
# apt's sandbox user cannot write into root's cache; the download is ours.
(cd "$work" && apt-get download -q=2 -o APT::Sandbox::User=root "$image" >/dev/null)
dpkg-deb -x "$work"/"$image"_*.deb "$work/root"
depmod -b "$work/root" "$version"
rm -rf "$dir"
mv "$work/root" "$dir"
touch "$dir/ready"
echo "$dir"
