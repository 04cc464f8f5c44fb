#!/usr/bin/env python3
"""Splits the round_trip row's start and stop into their parts, from the
host program's marks (marks.txt), NetworkManager's log and wpa_supplicant's
log, all stamped with the test machine's clock. Prints "figure" lines.
Usage: figures.py RESULTS_DIR [ROW]"""
import re
import sys
from pathlib import Path

results = Path(sys.argv[1])
row = sys.argv[2] if len(sys.argv) > 2 else "round_trip"


def stamped(path, pattern):
    lines = []
    for line in (results / path).read_text(errors="replace").splitlines():
        match = re.match(pattern, line)
        if match:
            lines.append((float(match.group(1)), line))
    return lines


nm = stamped("NetworkManager.log", r"<\w+>\s+\[(\d+\.\d+)\]")
wpa = stamped("wpa_supplicant.log", r"(\d+\.\d+): ")
marks = {}
for line in (results / "marks.txt").read_text().splitlines():
    name, event, when = line.split()
    if name == row:
        marks[event] = float(when)


def first(log, text, after):
    for when, line in log:
        if when >= after and text in line:
            return when
    raise LookupError(text)


def show(name, begin, end):
    print(f"figure {row}.{name} {end - begin:.2f}")


try:
    call, returned = marks["start_call"], marks["start_return"]
    disconnect = first(nm, 'op="device-disconnect"', call)
    activation = first(nm, "Activation: starting connection 'qevadhoc'", call)
    configured = first(nm, "Config: added 'ssid' value 'qevadhoc'", call)
    associate = first(wpa, "Trying to associate with SSID 'qevadhoc'", call)
    joined = first(wpa, "CTRL-EVENT-CONNECTED", associate)
    ip_config = first(nm, "config -> ip-config", joined)
    ip_check = first(nm, "ip-config -> ip-check", ip_config)
    activated = first(nm, "secondaries -> activated", ip_check)
    show("start", call, returned)
    show("start.probe_before_any_change", call, disconnect)
    show("start.disconnect_add_activate", disconnect, activation)
    show("start.nm_prepare", activation, configured)
    show("start.scan", configured, associate)
    show("start.kernel_ibss", associate, joined)
    show("start.ipv4_link_local", ip_config, ip_check)
    show("start.ip_check_to_activated", ip_check, activated)
    show("start.library_sees_it", activated, returned)

    call, returned = marks["stop_call"], marks["stop_return"]
    deactivating = first(nm, "activated -> deactivating", call)
    deleted = first(nm, 'op="connection-delete"', call)
    home_requested = first(nm, 'op="connection-activate"', call)
    home_start = first(nm, "Activation: starting connection 'home'", call)
    home_scan_done = first(nm, "scanning -> authenticating", home_start)
    home_on = first(nm, "Activation: successful", home_start)
    show("stop", call, returned)
    show("stop.to_deactivating", call, deactivating)
    show("stop.to_profile_deleted", call, deleted)
    show("stop.to_home_requested", call, home_requested)
    show("home_back_after_stop", returned, home_on)
    show("home_back.scan", home_start, home_scan_done)
except (LookupError, KeyError) as missing:
    print(f"figure {row}.incomplete {missing}")
