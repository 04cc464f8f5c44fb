# What the rows read from NetworkManager and the kernel, and how they record
# it. Sourced by stack.sh.

results=/fenmark-results/results.txt

now() { date +%s.%3N; }
# since FROM [TO]: seconds between two stamps, TO now by default.
since() { awk -v from="$1" -v to="${2:-$(now)}" 'BEGIN { printf "%.3f", to - from }'; }
record() { echo "$*" >>"$results"; echo "$*" >/dev/console; }
figure() { record "figure $1 $2"; }
note() { local row=$1; shift; record "note $row $*"; }

# check ROW WHAT COMMAND...: records whether COMMAND succeeds.
check() {
  local row=$1 what=$2
  shift 2
  if "$@"; then
    record "ok $row $what"
  else
    record "not ok $row $what: $(describe_wlan0)"
  fi
}

# known ROW WHAT WHY COMMAND...: a check that a known fault of the library
# makes fail; recorded as "xfail" (or "xpass" once the fault is gone), so
# that the run stays green and the fault stays in sight.
known() {
  local row=$1 what=$2 why=$3
  shift 3
  if "$@"; then
    record "xpass $row $what (known fault gone? $why)"
  else
    record "xfail $row $what: $why; $(describe_wlan0)"
  fi
}

# expect ROW WHAT ACTUAL WANTED
expect() {
  if [[ $3 == "$4" ]]; then
    record "ok $1 $2"
  else
    record "not ok $1 $2: got '$3', wanted '$4'"
  fi
}

# wait_until SECONDS COMMAND...: polls twice a second, bounded.
wait_until() {
  local limit=$1 began
  shift
  began=$SECONDS
  until "$@"; do
    ((SECONDS - began >= limit)) && return 1
    sleep 0.5
  done
}

start_networkmanager() {
  NetworkManager --debug --config="$config/NetworkManager.conf" >>"$logs/NetworkManager.log" 2>&1 &
  NM_PID=$!
}

stop_networkmanager() {
  kill -TERM "$NM_PID"
  wait "$NM_PID"
}

device_state() { nmcli -g GENERAL.STATE device show wlan0 2>/dev/null; }
device_settled() {
  case "$(device_state)" in 30\ * | 100\ *) return 0 ;; *) return 1 ;; esac
}
active_uuid() {
  nmcli -t -f UUID,DEVICE connection show --active 2>/dev/null | awk -F: '$2 == "wlan0" { print $1 }'
}
kernel_type() { iw dev wlan0 info | awk '$1 == "type" { print $2 }'; }
kernel_ssid() { iw dev wlan0 link | awk '$1 == "SSID:" { print $2 }'; }
kernel_freq() { iw dev wlan0 link | awk '$1 == "freq:" { print $2 }'; }

on_home() {
  [[ $(active_uuid) == "$HOME_UUID" && $(device_state) == 100\ * &&
    $(kernel_type) == managed && $(kernel_ssid) == home ]]
}
on_adhoc() {
  [[ $(device_state) == 100\ * && $(kernel_type) == IBSS && $(kernel_ssid) == qevadhoc ]]
}

# The connections in ad hoc mode that NetworkManager knows, by UUID.
adhoc_connections() {
  local uuid
  for uuid in $(nmcli -g UUID connection show); do
    [[ $(nmcli -g 802-11-wireless.mode connection show "$uuid" 2>/dev/null) == adhoc ]] &&
      echo "$uuid"
  done
}
no_adhoc_connection() { [[ -z $(adhoc_connections) ]]; }

describe_wlan0() {
  echo "NM: $(device_state), on '$(nmcli -g GENERAL.CONNECTION device show wlan0 2>/dev/null)'" \
    "[$(active_uuid)]; kernel: $(kernel_type) '$(kernel_ssid)'" \
    "$(kernel_freq) MHz; connections: $(nmcli -t -f NAME,UUID connection show | tr '\n' ' ')"
}
