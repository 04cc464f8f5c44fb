# The round trips: the library and fenmark_host run here as a host
# application would, as root with their settings in /run/fenmark-user, or as
# a user of users.sh with theirs in /run/fenmark-user-NAME.
# Sourced by stack.sh.

host_program=$build/bin/fenmark_host
library=$build/lib/libFenmark.so

# host_launch NAME: starts fenmark_host, which runs the start at once and
# the stop when a line arrives on its input; as HOST_USER when that names a
# user of users.sh, from the copies every user can read. host_await_start
# returns once the start returned, with START_RESULT and START_SECONDS.
host_launch() {
  HOST_ROW=${1%.again}
  HOST_LOG=$logs/$1.host.log
  mkfifo "/run/$1.in"
  exec 7<>"/run/$1.in"
  START_BEGAN=$(now)
  mark start_call "$START_BEGAN"
  if [[ -n ${HOST_USER:-} ]]; then
    as_caller "$HOST_USER" env "USERPROFILE=$(settings_dir)" /run/fenmark-bin/fenmark_host \
      --library /run/fenmark-bin/libFenmark.so --quiet <&7 >"$HOST_LOG" 2>&1 &
  else
    USERPROFILE=$(settings_dir) "$host_program" --library "$library" --quiet \
      <&7 >"$HOST_LOG" 2>&1 &
  fi
  HOST_PID=$!
}

# Where the host keeps qevadhoc.ini.
settings_dir() { echo "/run/fenmark-user${HOST_USER:+-$HOST_USER}"; }

host_await_start() {
  wait_until 120 grep -q '^start: ' "$HOST_LOG"
  START_ENDED=$(now)
  mark start_return "$START_ENDED"
  START_SECONDS=$(since "$START_BEGAN" "$START_ENDED")
  START_RESULT=$(sed -n 's/^start: \([0-9]*\):.*/\1/p' "$HOST_LOG")
}

host_start() {
  host_launch "$1"
  host_await_start
}

# A start whose ad hoc network must form. A fault of the library, mended:
# when NetworkManager took longer than FENMARK_FORM_GRACE_MS (2 s) to take
# wlan0 off home (the supplicant busy scanning, or a loaded machine), the
# start read home still going away as a failed attempt, returned 1231 and
# called the attempt off, while NetworkManager never reported it failing.
# Should it show again it is recorded as an xfail, the user's state after it
# checked, and the start run once more, so that the row still tests what it
# is about.
start_formed() {
  local row=$1 lines
  lines=$(wc -l <"$logs/NetworkManager.log")
  host_start "$row"
  [[ $START_RESULT == 1231 ]] || return 0
  if tail -n +"$lines" "$logs/NetworkManager.log" | grep -q "Activation: failed for connection 'qevadhoc'"; then
    return 0
  fi
  record "xfail $row start returns 0: 1231 in $START_SECONDS s while NetworkManager" \
    "never reported the ad hoc attempt failing (the start gave up while home was still going away)"
  host_stop
  expect_user_state "$row"
  host_start "$row.again"
}

# The host dies: no stop, nothing more from it.
host_kill() {
  kill -KILL "$HOST_PID"
  wait "$HOST_PID" 2>/dev/null
  exec 7>&-
  mark killed "$(now)"
}

mark() { echo "$HOST_ROW $1 $2" >>"$logs/marks.txt"; }

host_stop() {
  local began
  began=$(now)
  mark stop_call "$began"
  echo >&7
  wait_until 60 grep -q '^stop: ' "$HOST_LOG"
  STOP_ENDED=$(now)
  STOP_SECONDS=$(since "$began" "$STOP_ENDED")
  STOP_RESULT=$(sed -n 's/^stop: \([0-9]*\):.*/\1/p' "$HOST_LOG")
  mark stop_return "$STOP_ENDED"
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
  start_formed $row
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
  mark home_back "$(now)"
  figure home_back "$(since "$STOP_ENDED")"
  check $row "no ad hoc connection is left" no_adhoc_connection
}

# What NetworkManager shows of wlan0 and of the connections, for the notes.
nm_view() {
  echo "device $(device_state) on '$(nmcli -g GENERAL.CONNECTION device show wlan0 2>/dev/null)';" \
    "kernel $(kernel_type) '$(kernel_ssid)'; ad hoc connections: [$(adhoc_connections | tr '\n' ' ')]"
}

# Neither connecting nor going away: 30 disconnected, 100 activated, 20
# unavailable.
device_at_rest() {
  case "$(device_state)" in 20\ * | 30\ * | 100\ *) return 0 ;; *) return 1 ;; esac
}

# Ends a row on the user's state, whatever the row did.
expect_user_state() {
  check $1 "wlan0 ends on home, by UUID" wait_until 60 on_home
  check $1 "no ad hoc connection is left" no_adhoc_connection
}

# Row 2: NetworkManager restarts between the start and the stop.
row_networkmanager_restart() {
  local row=nm_restart
  start_formed $row
  expect $row "start returns 0" "$START_RESULT" 0
  check $row "wlan0 is on the ad hoc network qevadhoc" on_adhoc
  stop_networkmanager
  note $row "NetworkManager stopped: kernel $(kernel_type) '$(kernel_ssid)'"
  start_networkmanager
  wait_until 60 nmcli general status >/dev/null 2>&1
  sleep 2
  wait_until 60 device_at_rest
  note $row "NetworkManager back by itself: $(nm_view)"
  host_stop
  note $row "stop: $(grep '^stop: ' "$HOST_LOG")"
  expect_user_state $row
}

# Row 3: the host dies between its start and its stop, and runs again.
row_host_killed() {
  local row=host_killed
  start_formed $row
  expect $row "start returns 0" "$START_RESULT" 0
  check $row "wlan0 is on the ad hoc network qevadhoc" on_adhoc
  host_kill
  sleep 10
  note $row "10 s after the host died: $(nm_view)"
  host_start ${row}_next
  note $row "the next start: $(grep '^start: ' "$HOST_LOG"); $(nm_view)"
  host_stop
  note $row "the next stop: $(grep '^stop: ' "$HOST_LOG")"
  expect_user_state $row
}

radio_switch() {
  local index
  index=$(cat /sys/class/net/wlan0/phy80211/rfkill*/index)
  rfkill "$1" "$index"
}
adhoc_activating() {
  [[ $(nmcli -g GENERAL.CONNECTION device show wlan0 2>/dev/null) == qevadhoc ]]
}

# Row 4: the radio is blocked while the ad hoc network forms; unblocked once
# the start has returned.
row_formation_fails() {
  local row=formation_fails
  host_launch $row
  wait_until 60 adhoc_activating
  sleep 1
  if grep -q '^start: ' "$HOST_LOG"; then
    # The known early give-up came first: the block would test nothing.
    host_await_start
    note $row "the start returned before the block: $(grep '^start: ' "$HOST_LOG")"
  else
    radio_switch block
    mark blocked "$(now)"
    host_await_start
    note $row "start: $(grep '^start: ' "$HOST_LOG"); $(nm_view)"
    check $row "the start reports the failure" test "${START_RESULT:-0}" -ne 0
    radio_switch unblock
    # No request for home from the start, made while the radio is blocked,
    # reaches NetworkManager, and its Device.Disconnect keeps NetworkManager
    # from autoconnecting home on the device: home waits for the stop.
    known $row "wlan0 is back on home, by UUID, once the radio is back" \
      "no request for home from the start reached NetworkManager (radio blocked), and nothing asks again before the stop" \
      wait_until 20 on_home
  fi
  host_stop
  note $row "stop: $(grep '^stop: ' "$HOST_LOG")"
  expect_user_state $row
}

# Row 8, by hand only (FENMARK_REALSTACK_ROWS=start_during_scan): the start
# meets a scan while it takes wlan0 off home. Scans are asked for until
# NetworkManager logs the start's disconnect.
row_start_during_scan() {
  local row=start_during_scan lines tries=0
  lines=$(wc -l <"$logs/NetworkManager.log")
  host_launch $row
  until tail -n +"$lines" "$logs/NetworkManager.log" | grep -q 'op="device-disconnect"'; do
    ((tries++ >= 200)) && break
    iw dev wlan0 scan trigger >/dev/null 2>&1
    sleep 0.2
  done
  host_await_start
  note $row "start: $(grep '^start: ' "$HOST_LOG"); $(nm_view)"
  known $row "start returns 0" \
    "the start reads home still going away after FENMARK_FORM_GRACE_MS as a failed attempt" \
    test "$START_RESULT" = 0
  host_stop
  note $row "stop: $(grep '^stop: ' "$HOST_LOG")"
  expect_user_state $row
}

# Row 5: the host dies on the ad hoc network; the peer joins it and runs the
# reference agent; the next start finds the agent over the ad hoc network
# (so it changes nothing), and its stop finishes the dead host's way back.
row_agent_over_adhoc() {
  local row=agent_over_adhoc address agent_log=$logs/agent.log agent_pid
  start_formed $row
  expect $row "start returns 0" "$START_RESULT" 0
  check $row "wlan0 is on the ad hoc network qevadhoc" on_adhoc
  host_kill
  wait_until 20 test -n "$(host_address)"
  address=$(host_address)
  peer_join 80472
  check $row "the peer reaches the host over the ad hoc network" wait_until 30 peer_reaches "$address"
  ip netns exec peer "$build/bin/fenmark_agent" --reply '1,1,peer' --seconds 120 --count 1 \
    >"$agent_log" 2>&1 &
  agent_pid=$!
  wait_until 10 agent_listening
  host_start ${row}_next
  note $row "the next start: $(grep '^start: ' "$HOST_LOG"); the agent: $(head -n 3 "$agent_log" | tr '\n' ' ')"
  expect $row "the next start returns 0: an agent answered" "$START_RESULT" 0
  check $row "the peer's agent answered a probe from the host's ad hoc address" \
    grep -q "^probe from $address:" "$agent_log"
  check $row "the start left wlan0 on the ad hoc network" on_adhoc
  kill "$agent_pid" 2>/dev/null
  wait "$agent_pid" 2>/dev/null
  peer_leave
  host_stop
  expect $row "the next stop returns 0: it took the dead host's way back" "$STOP_RESULT" 0
  expect_user_state $row
}
agent_listening() { ip netns exec peer ss -Hlun 'sport = :10003' | grep -q .; }

# The connections that a user of users.sh sees.
connections_seen_by() { as_caller "$1" nmcli -g NAME connection show 2>/dev/null; }

# Row 6: a caller who is not root, whom the rules allow NetworkManager's
# actions: the round trip works, and the ad hoc connection is theirs alone.
row_polkit_allowed() {
  local row=polkit_allowed user=fenmark-allowed
  HOST_USER=$user start_formed $row
  expect $row "start returns 0" "$START_RESULT" 0
  check $row "wlan0 is on the ad hoc network qevadhoc" on_adhoc
  # nmcli -g escapes the colon.
  expect $row "the ad hoc connection is private to the caller" \
    "$(nmcli -g connection.permissions connection show qevadhoc 2>&1)" "user\\:$user"
  check $row "the caller sees the ad hoc connection" eval 'connections_seen_by $user | grep -qx qevadhoc'
  check $row "another user does not see it" eval '! connections_seen_by fenmark-denied | grep -qx qevadhoc'
  host_stop
  expect $row "stop returns 0" "$STOP_RESULT" 0
  expect_user_state $row
}

# Row 7: callers whom the rules refuse, or ask for a password that no agent
# is there to take: the start changes nothing, says so (5), and does not
# wait for an answer that cannot come.
row_polkit_refused() {
  local user row
  for user in fenmark-denied fenmark-asked; do
    row=polkit_${user#fenmark-}
    HOST_USER=$user host_start $row
    note $row "start: $(grep '^start: ' "$HOST_LOG") in $START_SECONDS s"
    expect $row "start returns 5 (access denied)" "$START_RESULT" 5
    check $row "the start waited for no answer (under 12 s with the probe: no 10 s timeout ran out)" \
      test "${START_SECONDS%.*}" -lt 12
    check $row "wlan0 stayed on home" on_home
    check $row "no ad hoc connection was made" no_adhoc_connection
    check $row "no switch is left on record" \
      eval "! grep -q switch_step /run/fenmark-user-$user/qevadhoc.ini 2>/dev/null"
    host_stop
    expect $row "stop returns 1222 (nothing to undo)" "$STOP_RESULT" 1222
    expect_user_state $row
  done
}

# Row 9, by hand only (FENMARK_REALSTACK_ROWS=bound_activation): what
# NetworkManager does by itself when the process that activated an ad hoc
# connection dies, the activation bound to its bus connection; once after a
# Device.Disconnect as the start makes, once straight over home.
row_bound_activation() {
  local row=bound_activation mode pid pause after
  for mode in disconnect direct; do
    python3 "$here/bound_activation.py" $mode >"$logs/$row-$mode.log" 2>&1 &
    pid=$!
    wait_until 60 eval '[[ $(nmcli -g GENERAL.CONNECTION device show wlan0) == bound && $(device_state) == 100* ]]'
    note $row "$mode: up: $(nm_view)"
    kill -KILL $pid
    wait $pid 2>/dev/null
    after=0
    for pause in 2 3 5 10 10; do
      sleep $pause
      after=$((after + pause))
      note $row "$mode: ${after} s after the kill: $(nm_view); connections: $(nmcli -t -f NAME connection show | tr '\n' ' ')"
    done
    wait_until 30 on_home || { nmcli connection up home >/dev/null 2>&1; wait_until 60 on_home; }
  done
}

run_rows() {
  local row
  for row in ${FENMARK_ROWS:-round_trip networkmanager_restart host_killed agent_over_adhoc \
    formation_fails polkit_allowed polkit_refused}; do
    "row_$row"
  done
}
