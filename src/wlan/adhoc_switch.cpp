#include "adhoc_switch.h"

#include "adhoc_capability.h"
#include "adhoc_profile.h"
#include "adhoc_scan.h"
#include "adhoc_wait.h"
#include "call_boundary.h"
#include "switch_plan.h"
#include "way_back.h"
#include "wlan_service.h"

// The user's network comes first. The switch never takes an interface off a
// network whose exact name it has not saved where the stop will find it,
// finds out what it cannot do before it changes anything, and puts the
// interface back when the ad hoc network does not come, whether the service
// refused the request or accepted it and then failed to form the network.
// It records the switch before the first change, so that a host that dies
// or a stop that fails leaves a way back for the next stop or start.

namespace {

// The ad hoc network did not come after the switch changed something: the
// way back is taken at once. A start whose user is back returns why the
// network did not come; one whose user is not says so.
DWORD GoBack(WlanService &service, SwitchOwnership &ownership, const AdhocPacing &pacing,
             DWORD failure) {
  const DWORD back = TakeWayBack(service, ownership, pacing);
  return back == ERROR_SUCCESS ? failure : FENMARK_NETWORK_NOT_RESTORED;
}

// The request, and with the means to see it, its outcome. Nothing that
// fails in the wait, memory included, skips the way back.
DWORD ConnectAndWait(WlanService &service, const SwitchPlan &plan, LPCWSTR adhocName,
                     const AdhocPacing &pacing) {
  const DWORD requested = service.Connect(plan.target.guid, adhocName);
  if (requested != ERROR_SUCCESS || !service.CanQuery())
    return requested;
  return CallWithoutExceptions([&] {
    return WaitForNetwork(service, plan.target.guid, adhocName, pacing.Forming());
  });
}

// A request that failed after the profile was refused failed for want of
// it (the service's "no such profile", as a rule): the refusal says why,
// a denied right for one.
DWORD WhyNotFormed(DWORD written, DWORD formed) {
  return written != ERROR_SUCCESS && written != ERROR_ALREADY_EXISTS ? written : formed;
}

DWORD CarryOut(WlanService &service, SwitchOwnership &ownership, const SwitchPlan &plan,
               LPCWSTR adhocName, const AdhocPacing &pacing) {
  // Built before anything changes: building it is what may run out of
  // memory.
  const WlanText document = plan.createProfile ? AdhocProfileDocument() : WlanText();

  // Recorded first, the displaced name empty or not: whoever finds the
  // record takes the way back whatever happens next.
  const SwitchRecord record{plan.target.guid, plan.displacedName, SwitchStep::Saved,
                            ownership.owner};
  const DWORD saved = WriteSwitchRecord(record);
  if (saved != ERROR_SUCCESS)
    return saved;
  ownership.record = record;
  ownership.open = true;

  // The steps are written best effort: the way back reads the interface
  // itself and takes the whole way whatever step the record names.
  if (plan.leaveNetwork) {
    (void)WriteSwitchStep(SwitchStep::Leaving);
    service.Disconnect(plan.target.guid);
  }
  (void)WriteSwitchStep(SwitchStep::Requested);
  // An existing profile is kept: a failure here, "already exists" included,
  // leaves the connection request to report whether the profile is usable.
  DWORD written = ERROR_SUCCESS;
  if (plan.createProfile)
    written = service.SetProfile(plan.target.guid, document.c_str());
  const DWORD formed = ConnectAndWait(service, plan, adhocName, pacing);
  if (formed != ERROR_SUCCESS)
    return GoBack(service, ownership, pacing, WhyNotFormed(written, formed));
  (void)WriteSwitchStep(SwitchStep::Formed);
  return ERROR_SUCCESS;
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

DWORD SwitchToAdhoc(WlanService &service, SwitchOwnership &ownership, const AdhocPacing &pacing) {
  const LPCWSTR adhocName = AdhocProfileName(service.NegotiatedVersion());
  const AdhocScan scan = ScanForAdhocNetwork(service, adhocName);
  const SwitchPlan plan =
      PlanSwitch(scan, {.canConnect = service.CanConnect(), .canSetProfile = service.CanSetProfile()});
  if (plan.refusal != ERROR_SUCCESS)
    return plan.refusal;
  if (DriverCannotFormIt(service, plan.target.guid))
    return FENMARK_NOT_SUPPORTED;
  if (ownership.open) {
    const DWORD finished = TakeWayBack(service, ownership, pacing);
    if (finished != ERROR_SUCCESS)
      return finished;
    // The interfaces have moved: read them again.
    return SwitchToAdhoc(service, ownership, pacing);
  }
  return CarryOut(service, ownership, plan, adhocName, pacing);
}
