#include "way_back_plan.h"

namespace {

bool IsNamed(const InterfaceNow &now) { return now.profileName && !now.profileName->empty(); }

// On the ad hoc profile in any state but idle, or busy with an attempt that
// the service does not name: that attempt can only be the start's.
bool IsOnAdhoc(const InterfaceNow &now, LPCWSTR adhocName) {
  if (now.state == wlan_interface_state_disconnected)
    return false;
  if (!IsNamed(now))
    return IsTransitional(now.state);
  return lstrcmpiW(now.profileName->c_str(), adhocName) == 0;
}

bool IsOnProfile(const InterfaceNow &now, const WlanText &name) {
  return IsNamed(now) && *now.profileName == name &&
         (IsOnNetwork(now.state) || IsTransitional(now.state));
}

} // namespace

WayBackPlan PlanWayBack(const InterfaceNow &now, const WlanText &displacedName,
                        LPCWSTR adhocName) {
  WayBackPlan plan;
  plan.leaveAdhoc = IsOnAdhoc(now, adhocName);
  // Idle before the switch: off the ad hoc network is all the way back.
  if (displacedName.empty())
    return plan;
  if (IsOnProfile(now, displacedName)) {
    // There already, or on its way: only its arrival is waited for.
    plan.await = !IsOnNetwork(now.state);
    return plan;
  }
  // On a network that is neither ours nor the displaced one: the user chose
  // it since, and stays there.
  if (!plan.leaveAdhoc && IsNamed(now) && now.state != wlan_interface_state_disconnected)
    return plan;
  plan.rejoin = true;
  plan.await = true;
  return plan;
}
