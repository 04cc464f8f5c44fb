#include "way_back.h"

#include <optional>
#include <vector>

#include "adhoc_profile.h"
#include "adhoc_scan.h"
#include "adhoc_wait.h"
#include "call_boundary.h"
#include "way_back_plan.h"
#include "wlan_service.h"

namespace {

// Where the service has no current_connection, the list names the network
// that the interface is on.
InterfaceNow ReadFromList(WlanService &service, const WlanInterface &itf, const ReadRetry &retry) {
  InterfaceNow now{itf.state, std::nullopt};
  WlanNetworks networks;
  if (ReadWithRetry(retry, [&] { return service.ReadNetworks(itf.guid, networks); }) !=
      ERROR_SUCCESS)
    return now;
  if (const WlanNetwork *entry = FindConnectedEntry(networks))
    now.profileName = entry->profileName;
  return now;
}

InterfaceNow ReadInterfaceNow(WlanService &service, const WlanInterface &itf,
                              const ReadRetry &retry) {
  if (!service.CanQuery())
    return ReadFromList(service, itf, retry);
  WlanConnection connection;
  const DWORD read = ReadWithRetry(retry, [&] {
    const DWORD result = service.QueryConnection(itf.guid, connection);
    // The platform's answer for an interface on no network is an answer.
    return result == ERROR_INVALID_STATE ? static_cast<DWORD>(ERROR_SUCCESS) : result;
  });
  if (read != ERROR_SUCCESS)
    return ReadFromList(service, itf, retry);
  if (connection.state == wlan_interface_state_not_ready)
    return {wlan_interface_state_disconnected, std::nullopt};
  return {connection.state, connection.profileName};
}

std::optional<WlanInterface> FindInterface(const std::vector<WlanInterface> &interfaces,
                                           const GUID &guid) {
  for (const WlanInterface &itf : interfaces)
    if (itf.guid == guid)
      return itf;
  return std::nullopt;
}

// A profile that is not there is what the way back wants.
DWORD RemoveAdhocProfile(WlanService &service, const GUID &guid, LPCWSTR adhocName,
                         const ReadRetry &retry) {
  return ReadWithRetry(retry, [&] {
    const DWORD removed = service.DeleteProfile(guid, adhocName);
    return removed == ERROR_NOT_FOUND ? static_cast<DWORD>(ERROR_SUCCESS) : removed;
  });
}

// The displaced network asked for, and with the means to see it, its
// arrival. Nothing that fails in the wait, memory included, says the user
// is back.
DWORD ReturnToNetwork(WlanService &service, const GUID &guid, const WlanText &name,
                      const WayBackPlan &plan, const AdhocPacing &pacing) {
  if (plan.rejoin) {
    const DWORD requested =
        ReadWithRetry(pacing.stopRetry, [&] { return service.Connect(guid, name.c_str()); });
    if (requested != ERROR_SUCCESS)
      return requested;
  }
  if (!plan.await || !service.CanQuery())
    return ERROR_SUCCESS;
  return CallWithoutExceptions(
      [&] { return WaitForNetwork(service, guid, name.c_str(), pacing.Returning()); });
}

} // namespace

DWORD TakeWayBack(WlanService &service, SwitchOwnership &ownership, const AdhocPacing &pacing) {
  const SwitchRecord &record = *ownership.record;
  const LPCWSTR adhocName = AdhocProfileName(service.NegotiatedVersion());
  // Best effort: the record says less than what is under way, never more.
  (void)WriteSwitchStep(SwitchStep::Returning);

  std::vector<WlanInterface> interfaces;
  const DWORD listed =
      ReadWithRetry(pacing.stopRetry, [&] { return service.ReadInterfaces(interfaces); });
  if (listed != ERROR_SUCCESS)
    return listed;
  const std::optional<WlanInterface> itf = FindInterface(interfaces, record.interfaceGuid);
  if (!itf)
    return FENMARK_NO_WIRELESS_INTERFACE;

  const WayBackPlan plan = PlanWayBack(ReadInterfaceNow(service, *itf, pacing.stopRetry),
                                       record.displacedName, adhocName);
  const DWORD left =
      plan.leaveAdhoc
          ? ReadWithRetry(pacing.stopRetry, [&] { return service.Disconnect(itf->guid); })
          : ERROR_SUCCESS;
  const DWORD removed = RemoveAdhocProfile(service, itf->guid, adhocName, pacing.stopRetry);
  const DWORD returned = ReturnToNetwork(service, itf->guid, record.displacedName, plan, pacing);
  if (returned != ERROR_SUCCESS)
    return returned;
  // Back on the displaced network, the request to leave the ad hoc one no
  // longer matters; with nothing to go back to, it is the whole way back.
  if (left != ERROR_SUCCESS && !plan.rejoin)
    return left;
  if (removed != ERROR_SUCCESS)
    return removed;
  const DWORD cleared = ClearSwitchRecord();
  if (cleared != ERROR_SUCCESS)
    return cleared;
  ownership.open = false;
  return ERROR_SUCCESS;
}
