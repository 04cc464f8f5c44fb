#include "adhoc_switch.h"

#include "adhoc_profile.h"
#include "adhoc_scan.h"
#include "saved_network.h"
#include "switch_plan.h"
#include "wlan_service.h"

// The user's network comes first. The switch never takes an interface off a
// network whose exact name it has not saved where the stop will find it,
// finds out what it cannot do before it changes anything, and puts the
// interface back when the connection request that should have followed is
// refused.

namespace {

// Asks for the ad hoc network; when the service refuses, asks for the
// network that was left for it, so that the user is not stranded.
DWORD ConnectOrRejoin(WlanService &service, const SwitchPlan &plan, LPCWSTR adhocName) {
  const DWORD result = service.Connect(plan.target.guid, adhocName);
  if (result != ERROR_SUCCESS && plan.leaveNetwork)
    service.Connect(plan.target.guid, plan.displacedName.c_str());
  return result;
}

DWORD CarryOut(WlanService &service, const SwitchPlan &plan, LPCWSTR adhocName) {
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
  return ConnectOrRejoin(service, plan, adhocName);
}

} // namespace

DWORD SwitchToAdhoc(WlanService &service) {
  const LPCWSTR adhocName = AdhocProfileName(service.NegotiatedVersion());
  const AdhocScan scan = ScanForAdhocNetwork(service, adhocName);
  const SwitchPlan plan =
      PlanSwitch(scan, {.canConnect = service.CanConnect(), .canSetProfile = service.CanSetProfile()});
  if (plan.refusal != ERROR_SUCCESS)
    return plan.refusal;
  return CarryOut(service, plan, adhocName);
}
