# The machine's users who are not root, their sessions, and polkit. Sourced
# by stack.sh before NetworkManager starts.

# One user per answer of config/fenmark.rules.
CALLERS=(fenmark-allowed fenmark-denied fenmark-asked)

# add_callers: the users, each with a settings directory of their own and a
# session. The machine runs no logind; NetworkManager, which looks for the
# user's session where it checks who may use a private connection, reads
# sessions through sd-login from the files that logind writes: they are
# written as logind writes them for a user logged in on a console.
add_callers() {
  local user uid session=1
  mkdir -p /run/systemd/seats /run/systemd/sessions /run/systemd/users
  printf 'IS_SEAT0=1\nCAN_MULTI_SESSION=1\nCAN_TTY=1\n' >/run/systemd/seats/seat0
  for user in "${CALLERS[@]}"; do
    useradd --no-create-home --user-group --shell /usr/sbin/nologin "$user"
    uid=$(id -u "$user")
    install -d -o "$user" -g "$user" -m 0700 "/run/fenmark-user-$user"
    printf 'UID=%s\nUSER=%s\nACTIVE=1\nSTATE=active\nREMOTE=0\nTYPE=tty\nCLASS=user\nSEAT=seat0\nVTNR=%s\n' \
      "$uid" "$user" "$session" >"/run/systemd/sessions/$session"
    printf 'NAME=%s\nSTATE=active\nSESSIONS=%s\nSEATS=seat0\nACTIVE_SESSIONS=%s\nONLINE_SESSIONS=%s\nACTIVE_SEATS=seat0\nONLINE_SEATS=seat0\n' \
      "$user" "$session" "$session" "$session" >"/run/systemd/users/$uid"
    session=$((session + 1))
  done
}

# The programs, where every user can read them: the build tree may sit in a
# directory only root enters (a clone under mktemp -d).
install_programs() {
  local dir=/run/fenmark-bin
  install -d -m 0755 "$dir"
  install -m 0755 "$build/bin/fenmark_host" "$build/bin/fenmark_agent" \
    "$build/lib/libFenmark.so" "$build/lib/libwlanapi.so" "$dir/"
}

start_polkit() {
  install -m 0644 "$config/fenmark.rules" /etc/polkit-1/rules.d/50-fenmark.rules
  /usr/lib/polkit-1/polkitd --no-debug >"$logs/polkitd.log" 2>&1 &
  wait_until 30 bus_name_taken org.freedesktop.PolicyKit1
}

bus_name_taken() {
  dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# as_caller USER COMMAND...: runs COMMAND as USER, with no other group.
as_caller() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --clear-groups --reset-env "$@"
}
