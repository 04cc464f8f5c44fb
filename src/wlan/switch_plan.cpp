#include "switch_plan.h"

#include "fenmark/fenmark.h"

#include "adhoc_profile.h"

namespace {

SwitchPlan Refuse(DWORD refusal) {
  SwitchPlan plan;
  plan.refusal = refusal;
  return plan;
}

// The network that `target` is on, to be left under a name that the stop
// can ask for again. An interface on a network that no listing shows as
// connected, or whose listed name has no terminator or is empty, has no
// such name: it is not taken.
SwitchPlan LeaveNetwork(const WlanInterface &target, const WlanNetworks &networks) {
  const WlanNetwork *entry = FindConnectedEntry(networks);
  if (!entry)
    return Refuse(FENMARK_NOT_FOUND);
  if (!entry->profileName || entry->profileName->empty())
    return Refuse(FENMARK_INVALID_NAME);
  SwitchPlan plan;
  plan.target = target;
  plan.displacedName = *entry->profileName;
  plan.leaveNetwork = true;
  return plan;
}

// An interface on its way onto a network or off it is neither idle nor
// free. When its list shows a connected entry it is on that network still;
// one that is joining a network that no listing names is left alone.
SwitchPlan LeaveBusyInterface(const WlanInterface &target, const WlanNetworks &networks) {
  if (!FindConnectedEntry(networks))
    return Refuse(FENMARK_BUSY);
  return LeaveNetwork(target, networks);
}

// What becomes of the network that `target` is on, if any; `list` is its
// network list as the scan read it.
SwitchPlan TakeInterface(const WlanInterface &target, const NetworkListRead &list) {
  const bool onNetwork = IsOnNetwork(target.state);
  const bool busy = IsTransitional(target.state);
  if (!onNetwork && !busy) {
    SwitchPlan plan;
    plan.target = target;
    return plan;
  }
  // Without its list the network's name cannot be read.
  if (list.result != ERROR_SUCCESS)
    return Refuse(list.result);
  if (busy)
    return LeaveBusyInterface(target, list.networks);
  return LeaveNetwork(target, list.networks);
}

// The network is listed on the interface `index`, so its profile exists.
SwitchPlan PlanListed(const AdhocScan &scan, std::size_t index, const SwitchAbilities &abilities) {
  const WlanInterface &target = scan.interfaces[index];
  // Already on the ad hoc network, or on its way: nothing to switch,
  // nothing to save.
  const bool engaged = IsOnNetwork(target.state) || IsTransitional(target.state);
  if (engaged && scan.match == AdhocMatch::Connected)
    return Refuse(FENMARK_CONNECTION_ACTIVE);
  if (!abilities.canConnect)
    return Refuse(FENMARK_API_NOT_AVAILABLE);
  return TakeInterface(target, scan.lists[index]);
}

// Prefer an idle interface whose list could be read, so that no working
// connection is dropped: the last one in list order. With none, the last
// interface is as good a choice as any.
std::size_t ChooseInterface(const AdhocScan &scan) {
  std::size_t chosen = scan.interfaces.size() - 1;
  for (std::size_t i = 0; i < scan.lists.size(); ++i)
    if (scan.lists[i].result == ERROR_SUCCESS &&
        scan.interfaces[i].state == wlan_interface_state_disconnected)
      chosen = i;
  return chosen;
}

// No readable list shows the network: its profile is created on the chosen
// interface.
SwitchPlan PlanNotListed(const AdhocScan &scan, const SwitchAbilities &abilities) {
  if (!abilities.canConnect || !abilities.canSetProfile)
    return Refuse(FENMARK_API_NOT_AVAILABLE);
  const std::size_t index = ChooseInterface(scan);
  SwitchPlan plan = TakeInterface(scan.interfaces[index], scan.lists[index]);
  plan.createProfile = plan.refusal == ERROR_SUCCESS;
  return plan;
}

} // namespace

SwitchPlan PlanSwitch(const AdhocScan &scan, const SwitchAbilities &abilities) {
  if (scan.enumResult != ERROR_SUCCESS)
    return Refuse(scan.enumResult);
  if (scan.interfaces.empty())
    return Refuse(FENMARK_NO_WIRELESS_INTERFACE);
  if (scan.found)
    return PlanListed(scan, *scan.found, abilities);
  return PlanNotListed(scan, abilities);
}
