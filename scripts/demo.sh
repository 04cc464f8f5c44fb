#!/usr/bin/env bash
# The demo: one start and stop while an agent answers, one while none does,
# and one more against a mock NetworkManager on a bus of its own. With
# --real-stack, a fourth: a start and stop on a real NetworkManager,
# wpa_supplicant and the kernel's simulated radios, in a virtual machine
# without a network card (tests/realstack; about a minute and a half).
#
# Everything runs inside two network namespaces made here and removed at the
# end: the host's side and the agent's side, joined by a veth pair. The probe's
# broadcasts never reach this machine's own network. The Native Wifi service is
# the simulated one, with one wireless interface connected to a home network.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
real_stack=no
case ${1:-} in
  "") ;;
  --real-stack) real_stack=yes ;;
  *) echo "usage: scripts/demo.sh [--real-stack]" >&2; exit 2 ;;
esac

if [[ $(id -u) -ne 0 ]]; then
  echo "demo: needs root, to make the network namespaces that the probe runs in" >&2
  exit 1
fi

"$root/scripts/install-deps.sh"
echo "Building..."
(cd "$root" && cmake --preset default >/dev/null &&
  cmake --build --preset default --target Fenmark fenmark_host fenmark_agent simwlan simwlan_state >/dev/null)

host_bin=$build/bin/fenmark_host
agent_bin=$build/bin/fenmark_agent
state_bin=$build/simwlan/simwlan_state

tag=fmdemo$$
host_ns=$tag-host
agent_ns=$tag-agent
work=$(mktemp -d)
agent_pid=
bus_pid=
mock_pid=
cleanup() {
  [[ -n $agent_pid ]] && kill "$agent_pid" 2>/dev/null || true
  [[ -n $mock_pid ]] && kill "$mock_pid" 2>/dev/null || true
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null || true
  "$root/scripts/netns-pair.sh" down "$host_ns" "$agent_ns"
  rm -rf "$work"
}
trap cleanup EXIT

"$root/scripts/netns-pair.sh" up "$host_ns" "$agent_ns" 10.203.7.1/24 10.203.7.2/24

export USERPROFILE=$work
export FENMARK_WLANAPI=$build/simwlan/libsimwlan.so
# libwlanapi.so beside libFenmark.so would reach the machine's own
# NetworkManager through the system bus: point that address nowhere.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-system-bus
export FENMARK_SIMWLAN_SCENARIO=$root/demo/home-network.json
export FENMARK_SIMWLAN_STATE_FILE=$work/wifi-state.json

show_state() {
  local file=$1
  [[ -f $file ]] || file=$FENMARK_SIMWLAN_SCENARIO
  "$state_bin" "$file" | sed 's/^/    /'
}

in_host_ns() { ip netns exec "$host_ns" "$@"; }

echo
echo "The host's side is $host_ns (10.203.7.1), the agent's side $agent_ns (10.203.7.2)."
echo "Simulated Wi-Fi before anything runs:"
show_state "$FENMARK_SIMWLAN_STATE_FILE"

indent() { sed 's/^/    /'; }
show_log() {
  # The prober reports through ACE's log; its last record is the receive
  # that the close of the socket ends, on every probe.
  [[ -s $1 ]] && sed 's/^/    prober log: /' "$1"
  return 0
}

echo
echo "1. An agent answers the probe: the start leaves the network alone."
ip netns exec "$agent_ns" "$agent_bin" --reply "1,1,demo-agent" --seconds 10 --count 1 \
  >"$work/agent.log" 2>&1 &
agent_pid=$!
# The agent is ready once its socket is bound; ask the namespace, not a clock.
for _ in $(seq 50); do
  ip netns exec "$agent_ns" ss -Hlun 'sport = :10003' | grep -q . && break
  sleep 0.1
done
in_host_ns "$host_bin" --seconds 0 2>"$work/host1.log" | indent || true
show_log "$work/host1.log"
wait "$agent_pid" 2>/dev/null || true
agent_pid=
sed -n 's/^probe from /    the agent answered a probe from /p' "$work/agent.log"
if [[ -f $FENMARK_SIMWLAN_STATE_FILE ]] && grep -q qevadhoc "$FENMARK_SIMWLAN_STATE_FILE"; then
  echo "demo: the start switched although an agent answered" >&2
  exit 1
fi
echo "    Simulated Wi-Fi afterwards (unchanged):"
show_state "$FENMARK_SIMWLAN_STATE_FILE"

echo
echo "2. No agent answers: the start moves the interface onto the ad hoc network,"
echo "   and the stop brings it back."
rm -f "$FENMARK_SIMWLAN_STATE_FILE"
coproc HOST { in_host_ns "$host_bin" --quiet 2>"$work/host2.log"; }
# Bash forgets a coprocess's variables once it has exited, which it may do
# before it is waited for.
host_pid=$HOST_PID
read -r line <&"${HOST[0]}"
echo "    $line"
show_log "$work/host2.log"
echo "    Simulated Wi-Fi between the start and the stop:"
show_state "$FENMARK_SIMWLAN_STATE_FILE"
echo "    Saved in $work/qevadhoc.ini: $(grep -h old_profile_name "$work/qevadhoc.ini" 2>/dev/null || echo nothing)"
echo >&"${HOST[1]}"
read -r line <&"${HOST[0]}"
echo "    $line"
status=0
wait "$host_pid" || status=$?
echo "    Simulated Wi-Fi after the stop:"
show_state "$FENMARK_SIMWLAN_STATE_FILE"
if [[ $status -ne 0 ]]; then
  echo "demo: the host reported a failure (exit status $status)" >&2
  exit 1
fi

echo
echo "3. The same libFenmark.so on Linux, with the libwlanapi.so beside it: the"
echo "   Native Wifi API over NetworkManager. NetworkManager here is a mock on a"
echo "   D-Bus bus of the demo's own; the machine's system bus is never used."
unset FENMARK_WLANAPI
# nmcli is Debian's network-manager package. Where systemd runs, installing
# that package starts NetworkManager on the machine's own devices, so the
# demo installs it only where nothing starts services.
if ! command -v nmcli >/dev/null && [[ ! -d /run/systemd/system ]]; then
  "$root/scripts/install-deps.sh" network-manager
fi
nm_mock() { /usr/bin/python3 "$root/tests/wlanapi/nm_mock.py" "$@"; }
dbus-daemon --config-file="$root/tests/wlanapi/test-bus.conf" \
  --address="unix:path=$work/bus" --nofork --print-address=1 >"$work/bus.address" 2>/dev/null &
bus_pid=$!
for _ in $(seq 50); do [[ -s $work/bus.address ]] && break; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n1 "$work/bus.address")
nm_mock serve "$work/mock.log" &
mock_pid=$!
nm_mock wait
nm_mock load "$root/demo/nm-home-network.json"
show_nm() {
  # NetworkManager activates in the background: show where it ends up.
  nm_mock state >/dev/null
  if command -v nmcli >/dev/null; then
    nmcli -t -f DEVICE,TYPE,STATE,CONNECTION device | sed 's/^/    device: /'
    nmcli -t -f NAME,TYPE,DEVICE connection | sed 's/^/    saved connection: /'
  else
    nm_mock state | sed 's/^/    /'
  fi
}
echo "    NetworkManager before the start:"
show_nm
rm -f "$work/qevadhoc.ini"
coproc NMHOST { in_host_ns "$host_bin" --quiet 2>"$work/host3.log"; }
read -r line <&"${NMHOST[0]}"
echo "    $line"
show_log "$work/host3.log"
echo "    NetworkManager between the start and the stop:"
show_nm
echo "    Saved in $work/qevadhoc.ini: $(grep -h old_profile_name "$work/qevadhoc.ini" 2>/dev/null || echo nothing)"
echo >&"${NMHOST[1]}"
read -r line <&"${NMHOST[0]}"
echo "    $line"
status=0
wait "$NMHOST_PID" || status=$?
echo "    NetworkManager after the stop:"
show_nm
if [[ $status -ne 0 ]]; then
  echo "demo: the host reported a failure against NetworkManager (exit status $status)" >&2
  exit 1
fi

if [[ $real_stack == yes ]]; then
  echo
  echo "4. The same libFenmark.so and libwlanapi.so on the real stack: NetworkManager,"
  echo "   wpa_supplicant and three simulated radios (the user's, the access point"
  echo "   \"home\", a peer) in a QEMU machine without a network card. One round trip;"
  echo "   each line is a check of what NetworkManager and the kernel report."
  FENMARK_REALSTACK_ROWS=round_trip bash "$root/tests/realstack/run-vm.sh" "$root" "$build" |
    grep -v '^realstack: ' | indent
fi

echo
echo "Done; the namespaces, the bus and the mock are removed."
