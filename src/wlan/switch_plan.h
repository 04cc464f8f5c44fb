// The start's decisions, as a function from what it read of the service to
// what it will ask of it: which interface, whether to leave the network it
// is on and under which name to remember that network, whether the ad hoc
// profile must be created, and what to ask for when the ad hoc request is
// refused. Nothing here calls the service.
#pragma once

#include "win32.h"
#include "adhoc_scan.h"
#include "wlan_records.h"

// What the bound API can do, as the planner needs to know it.
struct SwitchAbilities {
  bool canConnect = true;
  bool canSetProfile = true;
};

struct SwitchPlan {
  // Nonzero: the start returns it and changes nothing.
  DWORD refusal = ERROR_SUCCESS;
  WlanInterface target;
  // The network that the target is on, saved before anything changes; empty
  // when it is on none, and then there is nothing to go back to.
  WlanText displacedName;
  // Take the target off its network (whose name is displacedName) first,
  // and ask for that network again if the ad hoc request is refused.
  bool leaveNetwork = false;
  // No readable list showed the network: store its profile first.
  bool createProfile = false;
};

SwitchPlan PlanSwitch(const AdhocScan &scan, const SwitchAbilities &abilities);
