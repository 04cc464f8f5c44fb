#include "restore_plan.h"

#include "fenmark/fenmark.h"

namespace {

RestorePlan Report(DWORD result) {
  RestorePlan plan;
  plan.result = result;
  return plan;
}

// Asks for the saved network, when there is one and it could be read. An
// empty name means the interface was idle before the start: there is
// nothing to go back to.
void RejoinSavedNetwork(RestorePlan &plan, const SavedNameRead &saved) {
  if (saved.result != ERROR_SUCCESS) {
    plan.nameError = saved.result;
    return;
  }
  if (!saved.name.empty())
    plan.rejoin = saved.name;
}

// The interface is on the ad hoc network: it leaves it for the saved one.
RestorePlan UndoSwitch(const WlanInterface &target, const SavedNameRead &saved) {
  RestorePlan plan;
  plan.target = target;
  plan.leaveAdhoc = true;
  RejoinSavedNetwork(plan, saved);
  return plan;
}

// The network is listed but the interface is not on it: the profile is
// removed. Many drivers accept the ad hoc connection request and then never
// form the network, which leaves the interface idle where the user's
// network was; that network is asked for again. An interface on some other
// network is on one the user chose, and stays there.
RestorePlan RemoveUnusedProfile(const WlanInterface &target, const SavedNameRead &saved) {
  RestorePlan plan = Report(FENMARK_NO_NETWORK);
  plan.target = target;
  if (target.state == wlan_interface_state_disconnected)
    RejoinSavedNetwork(plan, saved);
  return plan;
}

} // namespace

RestorePlan PlanRestore(const AdhocScan &scan, const SavedNameRead &saved) {
  if (scan.enumResult != ERROR_SUCCESS)
    return Report(scan.enumResult);
  if (scan.interfaces.empty())
    return Report(FENMARK_NO_WIRELESS_INTERFACE);
  if (!scan.found)
    return Report(FENMARK_NO_NETWORK);
  const WlanInterface &target = scan.interfaces[*scan.found];
  // Only an interface that is on the network through a connected listing of
  // it has anything to undo; elsewhere the profile is merely removed.
  if (scan.match == AdhocMatch::Connected && IsOnNetwork(target.state))
    return UndoSwitch(target, saved);
  return RemoveUnusedProfile(target, saved);
}
