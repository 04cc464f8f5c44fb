// The stop's decisions, as a function from what it read (the service and
// the saved name) to what it will ask of the service: which interface,
// whether to take it off the ad hoc network, and which network to ask for.
// Nothing here calls the service.
#pragma once

#include <optional>

#include "win32.h"
#include "adhoc_scan.h"
#include "wlan_records.h"

// The name that the start saved, as the stop read it back.
struct SavedNameRead {
  DWORD result = ERROR_SUCCESS; // nonzero: the name could not be read
  WlanText name;                // empty: the start displaced no network
};

struct RestorePlan {
  // Without a target, what the stop reports; with one, what it reports
  // unless a request says otherwise (see CarryOut in adhoc_restore.cpp).
  DWORD result = ERROR_SUCCESS;
  std::optional<WlanInterface> target;
  // Take the target off the ad hoc network; its result becomes the result.
  bool leaveAdhoc = false;
  // The network to ask for on the target once the profile is gone.
  std::optional<WlanText> rejoin;
  // Reported whatever the requests return: the saved name could not be read.
  DWORD nameError = ERROR_SUCCESS;
};

// `current` is the current connection of the interface where the scan found
// the network, when it could be read; `adhocName` the ad hoc profile's name.
RestorePlan PlanRestore(const AdhocScan &scan, const std::optional<WlanConnection> &current,
                        const SavedNameRead &saved, LPCWSTR adhocName);
