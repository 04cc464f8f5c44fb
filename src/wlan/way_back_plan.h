// The way back's decisions, as a function from what it read of the
// recorded interface to what it will ask of the service: whether to take
// the interface off the ad hoc network, and whether to ask for the
// displaced network or only wait for it. Whatever state the switch left
// the interface in (forming, formed, dropped, idle), the plan leads back to
// the recorded network. Nothing here calls the service.
#pragma once

#include <optional>

#include "win32.h"
#include "wlan_records.h"

// The recorded interface as the way back finds it: its state and the
// profile it is on or joining (nullopt or empty: not named).
struct InterfaceNow {
  WLAN_INTERFACE_STATE state = wlan_interface_state_disconnected;
  std::optional<WlanText> profileName;
};

struct WayBackPlan {
  bool leaveAdhoc = false; // on the ad hoc network, or on its way there
  bool rejoin = false;     // ask for the displaced network
  bool await = false;      // wait for the displaced network to come
};

// `displacedName` is the recorded name (empty: the interface was idle);
// `adhocName` the ad hoc profile's name.
WayBackPlan PlanWayBack(const InterfaceNow &now, const WlanText &displacedName, LPCWSTR adhocName);
