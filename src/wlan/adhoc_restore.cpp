#include "adhoc_restore.h"

#include <optional>

#include "adhoc_profile.h"
#include "adhoc_scan.h"
#include "restore_plan.h"
#include "saved_network.h"
#include "way_back.h"
#include "wlan_service.h"

namespace {

SavedNameRead ReadSavedName() {
  WCHAR buffer[WLAN_MAX_NAME_LENGTH];
  SavedNameRead saved;
  saved.result = LoadOldProfileName(buffer);
  saved.name = buffer;
  return saved;
}

// What the interface where the network was found is doing now, when the
// service can say.
std::optional<WlanConnection> ReadCurrentConnection(WlanService &service, const AdhocScan &scan,
                                                    const ReadRetry &retry) {
  if (!scan.found || !service.CanQuery())
    return std::nullopt;
  const GUID &guid = scan.interfaces[*scan.found].guid;
  WlanConnection connection;
  const DWORD result = ReadWithRetry(retry, [&] {
    const DWORD read = service.QueryConnection(guid, connection);
    // The platform's answer for an interface on no network is an answer.
    if (read == ERROR_INVALID_STATE) {
      connection = WlanConnection{wlan_interface_state_disconnected, std::nullopt,
                                  dot11_BSS_type_any};
      return static_cast<DWORD>(ERROR_SUCCESS);
    }
    return read;
  });
  if (result != ERROR_SUCCESS)
    return std::nullopt;
  return connection;
}

// The result says whether the way back was accepted: a saved name that
// could not be read first, then the reconnect's refusal, otherwise the
// result of leaving the ad hoc network (or the plan's own). The service
// completes the reconnect later; that is not waited for, but a refusal is
// tried again, since the stop is the host's last call.
DWORD CarryOut(WlanService &service, const RestorePlan &plan, LPCWSTR adhocName,
               const ReadRetry &retry) {
  const GUID &guid = plan.target->guid;
  const DWORD left = plan.leaveAdhoc ? service.Disconnect(guid) : plan.result;
  // Best effort: a profile that is already gone is what the stop wants.
  service.DeleteProfile(guid, adhocName);
  const DWORD rejoined =
      plan.rejoin ? ReadWithRetry(retry, [&] { return service.Connect(guid, plan.rejoin->c_str()); })
                  : ERROR_SUCCESS;
  if (plan.nameError != ERROR_SUCCESS)
    return plan.nameError;
  if (rejoined != ERROR_SUCCESS)
    return rejoined;
  return left;
}

} // namespace

DWORD RestoreSavedNetwork(WlanService &service, const AdhocPacing &pacing) {
  const LPCWSTR adhocName = AdhocProfileName(service.NegotiatedVersion());
  const AdhocScan scan = ScanForAdhocNetwork(service, adhocName, pacing.stopRetry);
  const std::optional<WlanConnection> current =
      ReadCurrentConnection(service, scan, pacing.stopRetry);
  const RestorePlan plan = PlanRestore(scan, current, ReadSavedName(), adhocName);
  if (!plan.target)
    return plan.result;
  return CarryOut(service, plan, adhocName, pacing.stopRetry);
}

namespace {

// Whether the file's record is still this context's: a newer start may have
// taken it over, or finished it. A file that is gone or cannot be read
// leaves the context's own copy to go by.
bool RecordIsStillOurs(const SwitchOwnership &ownership) {
  std::optional<SwitchRecord> inFile;
  if (ReadSwitchRecord(inFile) != ERROR_SUCCESS)
    return true;
  if (inFile)
    return inFile->owner == ownership.owner;
  // No record, but the name it was written beside: someone finished it.
  WCHAR name[WLAN_MAX_NAME_LENGTH];
  return LoadOldProfileName(name) != ERROR_SUCCESS;
}

} // namespace

DWORD FinishSwitch(WlanService &service, SwitchOwnership &ownership, const AdhocPacing &pacing) {
  if (!ownership.record)
    return RestoreSavedNetwork(service, pacing);
  if (!ownership.open || !RecordIsStillOurs(ownership))
    return FENMARK_NO_NETWORK;
  return TakeWayBack(service, ownership, pacing);
}
