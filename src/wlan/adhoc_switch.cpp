#include "adhoc_switch.h"

#include "adhoc_capability.h"
#include "adhoc_profile.h"
#include "adhoc_scan.h"
#include "adhoc_wait.h"
#include "saved_network.h"
#include "switch_plan.h"
#include "wlan_service.h"

// The user's network comes first. The switch never takes an interface off a
// network whose exact name it has not saved where the stop will find it,
// finds out what it cannot do before it changes anything, and puts the
// interface back when the ad hoc network does not come, whether the service
// refused the request or accepted it and then failed to form the network.

namespace {

// Asks for the network that was left for the ad hoc one, so that the user
// is not stranded. An attempt that the service accepted may still be under
// way: it is called off first, also on an interface that was idle.
void GoBack(WlanService &service, const SwitchPlan &plan, bool attemptAccepted) {
  if (attemptAccepted)
    service.Disconnect(plan.target.guid);
  if (plan.leaveNetwork)
    service.Connect(plan.target.guid, plan.displacedName.c_str());
}

// The request, and with the means to see it, its outcome.
DWORD ConnectAndWait(WlanService &service, const SwitchPlan &plan, LPCWSTR adhocName,
                     const AdhocPacing &pacing) {
  const DWORD requested = service.Connect(plan.target.guid, adhocName);
  if (requested != ERROR_SUCCESS) {
    GoBack(service, plan, false);
    return requested;
  }
  if (!service.CanQuery())
    return ERROR_SUCCESS;
  const DWORD formed = WaitForAdhocNetwork(service, plan.target.guid, adhocName, pacing);
  if (formed != ERROR_SUCCESS)
    GoBack(service, plan, true);
  return formed;
}

DWORD CarryOut(WlanService &service, const SwitchPlan &plan, LPCWSTR adhocName,
               const AdhocPacing &pacing) {
  // Built before anything changes: building it is what may run out of
  // memory.
  const WlanText document = plan.createProfile ? AdhocProfileDocument() : WlanText();

  // Saved first, empty or not: the stop reads it back whatever happens next.
  const DWORD saved = SaveOldProfileName(plan.displacedName.c_str());
  if (saved != ERROR_SUCCESS)
    return saved;
  if (plan.leaveNetwork)
    service.Disconnect(plan.target.guid);
  // An existing profile is kept: a failure here, "already exists" included,
  // leaves the connection request to report whether the profile is usable.
  if (plan.createProfile)
    service.SetProfile(plan.target.guid, document.c_str());
  return ConnectAndWait(service, plan, adhocName, pacing);
}

// Most current drivers cannot form an ad hoc network at all; the platform
// says so in advance.
bool DriverCannotFormIt(WlanService &service, const GUID &interfaceGuid) {
  if (!service.CanQuery())
    return false;
  WlanAuthCipherPairs pairs;
  const DWORD result = service.QueryAdhocPairs(interfaceGuid, pairs);
  return DriverRefusesAdhoc(result, pairs);
}

} // namespace

DWORD SwitchToAdhoc(WlanService &service, const AdhocPacing &pacing) {
  const LPCWSTR adhocName = AdhocProfileName(service.NegotiatedVersion());
  const AdhocScan scan = ScanForAdhocNetwork(service, adhocName);
  const SwitchPlan plan =
      PlanSwitch(scan, {.canConnect = service.CanConnect(), .canSetProfile = service.CanSetProfile()});
  if (plan.refusal != ERROR_SUCCESS)
    return plan.refusal;
  if (DriverCannotFormIt(service, plan.target.guid))
    return FENMARK_NOT_SUPPORTED;
  return CarryOut(service, plan, adhocName, pacing);
}
