#!/usr/bin/env bash
# Installs what Fenmark needs from the distribution's packages, and only what
# is missing, so that a machine that has everything needs no network.
# Usage: scripts/install-deps.sh [extra package...]
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libace-dev                       # socket, thread, logging
  libsimpleini-dev libutfcpp-dev   # stand-in INI files and UTF-8/UTF-16
  libpugixml-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  iproute2 util-linux              # network namespaces for every probe
  valgrind binutils                # leak checks; the dynamic symbol table
  libsdbus-c++-dev                 # libwlanapi.so: NetworkManager over D-Bus
  dbus-daemon python3-dbusmock     # its tests: a private bus, a mock NetworkManager
  network-manager-dev              # NetworkManager's introspection XML, which the mock must match
  gir1.2-nm-1.0                    # libnm, with which the mock verifies connections as NetworkManager does
  ccache                           # every build tree, cached across runs
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
