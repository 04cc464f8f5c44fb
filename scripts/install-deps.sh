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
  # The real stack's test machine (tests/realstack): QEMU, its initramfs, and
  # what runs inside it from this machine's root, never on this machine.
  qemu-system-x86 busybox-static kmod udev
  network-manager wpasupplicant hostapd iw rfkill iputils-ping
  polkitd dbus-bin                 # the callers who are not root
  "$@"
)
# Services that must not start here: they would take this machine's network.
guarded_services=(network-manager wpasupplicant)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# Debian's kernel for the test machine, extracted beside the caches.
fetch_kernel() {
  [[ $(id -u) -eq 0 ]] || return 0
  "$(dirname "$0")/../tests/realstack/fetch-kernel.sh" >/dev/null ||
    echo "install-deps: Debian's kernel could not be fetched; the realstack tests will skip" >&2
}
if [[ ${#missing[@]} -eq 0 ]]; then
  fetch_kernel
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: missing packages (${missing[*]}); run as root to install them" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# Installed for the test machine only: keep them from starting here, now
# (policy-rc.d) and at the next boot (disabled).
if [[ ! -e /usr/sbin/policy-rc.d ]]; then
  trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
  chmod +x /usr/sbin/policy-rc.d
fi
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
for package in "${guarded_services[@]}"; do
  [[ " ${missing[*]} " == *" $package "* ]] || continue
  if [[ -d /run/systemd/system ]]; then
    case $package in
      network-manager) systemctl disable --quiet NetworkManager.service || true ;;
      wpasupplicant) systemctl disable --quiet wpa_supplicant.service || true ;;
    esac
  fi
done
fetch_kernel
