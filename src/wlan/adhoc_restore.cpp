#include "adhoc_restore.h"

#include "adhoc_profile.h"
#include "adhoc_scan.h"
#include "restore_plan.h"
#include "saved_network.h"
#include "wlan_service.h"

namespace {

SavedNameRead ReadSavedName() {
  WCHAR buffer[WLAN_MAX_NAME_LENGTH];
  SavedNameRead saved;
  saved.result = LoadOldProfileName(buffer);
  saved.name = buffer;
  return saved;
}

// The result says whether the way back was accepted: a saved name that
// could not be read first, then the reconnect's refusal, otherwise the
// result of leaving the ad hoc network (or the plan's own). The service
// completes the reconnect later; that is not waited for.
DWORD CarryOut(WlanService &service, const RestorePlan &plan, LPCWSTR adhocName) {
  const GUID &guid = plan.target->guid;
  const DWORD left = plan.leaveAdhoc ? service.Disconnect(guid) : plan.result;
  // Best effort: a profile that is already gone is what the stop wants.
  service.DeleteProfile(guid, adhocName);
  const DWORD rejoined =
      plan.rejoin ? service.Connect(guid, plan.rejoin->c_str()) : ERROR_SUCCESS;
  if (plan.nameError != ERROR_SUCCESS)
    return plan.nameError;
  if (rejoined != ERROR_SUCCESS)
    return rejoined;
  return left;
}

} // namespace

DWORD RestoreSavedNetwork(WlanService &service) {
  const LPCWSTR adhocName = AdhocProfileName(service.NegotiatedVersion());
  const AdhocScan scan = ScanForAdhocNetwork(service, adhocName);
  const RestorePlan plan = PlanRestore(scan, ReadSavedName());
  if (!plan.target)
    return plan.result;
  return CarryOut(service, plan, adhocName);
}
