# The round trips: the library and fenmark_host run here as a host
# application would, as root, with their settings in /run/fenmark-user.
# Sourced by stack.sh.

host_program=$build/bin/fenmark_host
library=$build/lib/libFenmark.so

# host_start NAME: starts fenmark_host, which runs the start at once and the
# stop when a line arrives on its input; returns once the start returned.
# Sets HOST_PID, START_RESULT, START_SECONDS.
host_start() {
  HOST_LOG=$logs/$1.host.log
  mkfifo "/run/$1.in"
  exec 7<>"/run/$1.in"
  local began
  began=$(now)
  USERPROFILE=/run/fenmark-user "$host_program" --library "$library" --quiet \
    <&7 >"$HOST_LOG" 2>&1 &
  HOST_PID=$!
  wait_until 120 grep -q '^start: ' "$HOST_LOG"
  START_SECONDS=$(since "$began")
  START_RESULT=$(sed -n 's/^start: \([0-9]*\):.*/\1/p' "$HOST_LOG")
  START_ENDED=$(now)
}

host_stop() {
  local began
  began=$(now)
  echo >&7
  wait_until 60 grep -q '^stop: ' "$HOST_LOG"
  STOP_SECONDS=$(since "$began")
  STOP_RESULT=$(sed -n 's/^stop: \([0-9]*\):.*/\1/p' "$HOST_LOG")
  STOP_ENDED=$(now)
  wait "$HOST_PID"
  exec 7>&-
}

host_address() { ip -4 -o addr show dev wlan0 | awk '{ sub("/.*", "", $4); print $4 }'; }

# peer_join KEY: the peer's radio joins the host's ad hoc network with KEY.
peer_join() {
  local freq
  freq=$(kernel_freq)
  ip netns exec peer iw dev wlan2 ibss leave 2>/dev/null
  ip netns exec peer ip link set wlan2 down
  ip netns exec peer iw dev wlan2 set type ibss
  ip netns exec peer ip link set wlan2 up
  ip netns exec peer ip addr flush dev wlan2
  ip netns exec peer ip addr add 169.254.200.1/16 dev wlan2
  ip netns exec peer ip neigh flush dev wlan2
  ip netns exec peer iw dev wlan2 ibss join qevadhoc "$freq" key "d:0:$1"
}
peer_leave() { ip netns exec peer iw dev wlan2 ibss leave 2>/dev/null; }
peer_reaches() { ip netns exec peer ping -c 1 -W 1 "$1" >/dev/null 2>&1; }

# Row 1: no agent anywhere. The start moves wlan0 from home onto the WEP ad
# hoc network and returns 0 only once it has formed; the key is applied; the
# stop brings back exactly home and leaves no ad hoc connection.
row_round_trip() {
  local row=round_trip address
  host_start $row
  # Read at once: the start's 0 must mean the network has formed already.
  local state_at_return type_at_return
  state_at_return=$(device_state)
  type_at_return=$(kernel_type)
  expect $row "start returns 0" "$START_RESULT" 0
  expect $row "NetworkManager reports wlan0 activated when the start returns" \
    "${state_at_return%% *}" 100
  expect $row "the kernel runs wlan0 in IBSS mode when the start returns" "$type_at_return" IBSS
  check $row "wlan0 is on the ad hoc network qevadhoc" on_adhoc
  expect $row "home is no longer active" "$([[ $(active_uuid) == "$HOME_UUID" ]] && echo yes || echo no)" no
  figure start_call "$START_SECONDS"
  note $row "formed on $(kernel_freq) MHz; connection $(nmcli -t -f NAME,UUID connection show --active | tr '\n' ' ')"

  wait_until 20 test -n "$(host_address)"
  address=$(host_address)
  note $row "wlan0's link-local address: ${address:-none}"
  peer_join 12345
  if wait_until 8 peer_reaches "$address"; then
    record "not ok $row the peer with a wrong key cannot reach the host: it can"
  else
    record "ok $row the peer with a wrong key cannot reach the host"
  fi
  peer_join 80472
  check $row "the peer with the right key reaches the host" wait_until 30 peer_reaches "$address"
  peer_leave

  host_stop
  expect $row "stop returns 0" "$STOP_RESULT" 0
  figure stop_call "$STOP_SECONDS"
  check $row "wlan0 is back on home, by UUID" wait_until 60 on_home
  figure home_back "$(since "$STOP_ENDED")"
  check $row "no ad hoc connection is left" no_adhoc_connection
}

run_rows() {
  row_round_trip
}
