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

// A list that could not be read is not a list without the network: the
// first such read's error, or 0 when every list was read.
DWORD UnreadListError(const AdhocScan &scan) {
  for (const NetworkListRead &list : scan.lists)
    if (list.result != ERROR_SUCCESS)
      return list.result;
  return ERROR_SUCCESS;
}

// Whether the interface is on the ad hoc network or on its way there: the
// stop then takes the whole way back. Its current connection says so where
// it could be read; otherwise a connected listing on an interface that is
// on a network, or any listing on one that is busy, stands for it.
bool IsOnAdhocNetwork(const WlanInterface &target, AdhocMatch match,
                      const std::optional<WlanConnection> &current, LPCWSTR adhocName) {
  if (current) {
    const bool ours =
        current->profileName && lstrcmpiW(current->profileName->c_str(), adhocName) == 0;
    return ours && (IsOnNetwork(current->state) || IsTransitional(current->state));
  }
  if (IsTransitional(target.state))
    return true;
  return match == AdhocMatch::Connected && IsOnNetwork(target.state);
}

} // namespace

RestorePlan PlanRestore(const AdhocScan &scan, const std::optional<WlanConnection> &current,
                        const SavedNameRead &saved, LPCWSTR adhocName) {
  if (scan.enumResult != ERROR_SUCCESS)
    return Report(scan.enumResult);
  if (scan.interfaces.empty())
    return Report(FENMARK_NO_WIRELESS_INTERFACE);
  if (!scan.found) {
    const DWORD unread = UnreadListError(scan);
    return Report(unread != ERROR_SUCCESS ? unread : FENMARK_NO_NETWORK);
  }
  const WlanInterface &target = scan.interfaces[*scan.found];
  if (IsOnAdhocNetwork(target, scan.match, current, adhocName))
    return UndoSwitch(target, saved);
  return RemoveUnusedProfile(target, saved);
}
