#!/bin/bash
# PID 1 of the test machine: brings up the stack a Linux user has (udev, the
# machine's own system bus, polkitd, wpa_supplicant, NetworkManager) over
# three simulated radios: wlan0 the user's, wlan1 the access point "home"
# (hostapd), wlan2 the peer, alone in the network namespace "peer"; and
# users who are not root (users.sh). Then runs the round trips of rows.sh
# and powers off. Results go to /fenmark-results.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
config=$here/../config
out=/fenmark-results
# Logs straight to the share: a machine stopped by its timeout leaves them too.
logs=$out
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export LANG=C.UTF-8 HOME=/root
mkdir -p "$logs"
ln -sf /proc/self/fd /dev/fd
mkdir -p /dev/pts /dev/shm && mount -t devpts devpts /dev/pts && mount -t tmpfs shm /dev/shm

param() { tr ' ' '\n' </proc/cmdline | sed -n "s/^fenmark\.$1=//p"; }
build=$(param build)
# A subset of the rows, comma-separated, for a quicker run by hand.
rows=$(param rows)
[[ -n $rows ]] && export FENMARK_ROWS=${rows//,/ }
source "$here/checks.sh"
source "$here/users.sh"
source "$here/rows.sh"

finish() {
  sync
  busybox poweroff -f
}
trap finish EXIT

bring_up() {
  hostname fenmark-vm
  ip link set lo up
  /lib/systemd/systemd-udevd --daemon 2>"$logs/udevd.log"
  modprobe mac80211_hwsim radios=3
  udevadm trigger --action=add --subsystem-match=net --subsystem-match=rfkill \
    --subsystem-match=ieee80211
  udevadm settle --timeout=30
  ip netns add peer
  iw phy "$(cat /sys/class/net/wlan2/phy80211/name)" set netns name peer
  mkdir -p /run/dbus /run/fenmark-nm/system-connections /run/fenmark-user
  dbus-daemon --system --fork
  add_callers
  install_programs
  start_polkit || { record "not ok setup polkitd takes its name on the bus"; return 1; }
  wpa_supplicant -u -t >"$logs/wpa_supplicant.log" 2>&1 &
  hostapd -t "$config/hostapd-home.conf" >"$logs/hostapd.log" 2>&1 &
  start_networkmanager
  wait_until 60 device_settled ||
    { record "not ok setup NetworkManager manages wlan0: $(nmcli device 2>&1)"; return 1; }
  add_home
}

# "home" as a user has it: saved, autoconnecting, on WPA2-PSK.
add_home() {
  nmcli connection add type wifi con-name home ssid home \
    wifi-sec.key-mgmt wpa-psk wifi-sec.psk home-secret-1 \
    ipv4.method disabled ipv6.method disabled >/dev/null
  HOME_UUID=$(nmcli -g connection.uuid connection show home)
  wait_until 60 on_home || { record "not ok setup wlan0 joins home: $(describe_wlan0)"; return 1; }
  record "ok setup wlan0 is on home ($HOME_UUID)"
}

figure boot $(cut -d' ' -f1 /proc/uptime)
setup_began=$(now)
if bring_up; then
  figure setup "$(since "$setup_began")"
  run_rows
fi
record end
