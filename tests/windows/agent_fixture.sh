#!/usr/bin/env bash
# The reference agent (a Linux program) on the peer side of the Windows
# session, for the one round trip that an agent answers.
#
#   agent_fixture.sh start SESSION_DIR AGENT
#   agent_fixture.sh check SESSION_DIR WIN_ADDRESS MACHINE_ID
#
# "start" runs the agent in the session's peer namespace. It answers the first
# probe with a reply too long for the prober's buffer and then a wired one:
# the prober must drop the first and still count the second. Then it leaves,
# so the later starts find nobody. "check" stops it and passes when exactly
# one probe reached it, from the Windows side's address and carrying the
# machine id that the side's hardware address fixes.
set -euo pipefail
action=$1 dir=$2
# shellcheck source=/dev/null
source "$dir/session.env"
log=$dir/agent.log pidfile=$dir/agent.pid

stop_agent() {
  [[ -f $pidfile ]] || return 0
  kill "$(cat "$pidfile")" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$(cat "$pidfile")" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$pidfile"
}

case $action in
  start)
    agent=$3
    stop_agent
    overlong=$(printf 'x%.0s' $(seq 600))
    # Detached, with its output in the log: the test that starts it ends at once.
    setsid ip netns exec "$PEER_NS" "$agent" --reply "$overlong" --reply '0,0,caf\xc3\xa9 agent' \
      --count 1 --seconds 900 </dev/null >"$log" 2>&1 &
    echo $! >"$pidfile"
    for _ in $(seq 100); do
      grep -q '^listening' "$log" && exit 0
      kill -0 "$(cat "$pidfile")" 2>/dev/null || break
      sleep 0.1
    done
    cat "$log" >&2
    echo "agent_fixture: the reference agent did not start" >&2
    exit 1
    ;;
  check)
    address=$3 machine_id=$4
    stop_agent
    probes=$(grep -c '^probe from ' "$log" || true)
    if [[ $probes == 1 ]] && grep -qE "^probe from $address:[0-9]+ 0,0,[^,]+,$machine_id\$" "$log"; then
      echo "the agent received one probe from $address with machine id $machine_id"
      exit 0
    fi
    cat "$log" >&2
    echo "agent_fixture: the agent's log does not show the one expected probe" >&2
    exit 1
    ;;
  *) echo "usage: agent_fixture.sh start|check SESSION_DIR ..." >&2; exit 2 ;;
esac
