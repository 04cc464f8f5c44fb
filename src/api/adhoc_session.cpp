#include "adhoc_session.h"

#include "agent_prober.h"
#include "adhoc_restore.h"
#include "adhoc_switch.h"
#include "wlan_service.h"

namespace {

// A switch that an earlier start left unfinished (its host died, or its
// stop could not take the way back) becomes this session's: its stop
// finishes it, whatever the probe finds, and a stop of the earlier context
// leaves it alone. Returns 0, or the error that kept it from reading the
// file (`found` false) or from taking a record over (`found` true).
DWORD TakeOverUnfinishedSwitch(SwitchOwnership &ownership, bool &found) {
  std::optional<SwitchRecord> record;
  const DWORD read = ReadSwitchRecord(record);
  found = record.has_value();
  if (read != ERROR_SUCCESS || !record)
    return read;
  const DWORD written = WriteSwitchOwner(ownership.owner);
  if (written != ERROR_SUCCESS)
    return written;
  record->owner = ownership.owner;
  ownership.record = std::move(record);
  ownership.open = true;
  return ERROR_SUCCESS;
}

} // namespace

DWORD StartAdhoc(AdhocSession &session, WlanService &service, const AdhocPacing &pacing) {
  // On return the receiving thread has been joined: the answer is final.
  return StartAfterProbe(session, service, ProbeForAgents().AgentAnswered(), pacing);
}

DWORD StartAfterProbe(AdhocSession &session, WlanService &service, bool agentAnswered,
                      const AdhocPacing &pacing) {
  session = AdhocSession{};
  session.ownership.owner = NewOwnerMark();
  bool found = false;
  const DWORD takenOver = TakeOverUnfinishedSwitch(session.ownership, found);
  // Kept whatever follows: the stop must undo whatever part of a switch
  // took effect, and finish one that was taken over.
  session.adhocStarted = !agentAnswered || session.ownership.open;
  // With an agent there, a file that cannot be read holds nothing to take
  // over; an unfinished switch that could not be taken over is said.
  if (agentAnswered)
    return found ? takenOver : static_cast<DWORD>(ERROR_SUCCESS);
  if (takenOver != ERROR_SUCCESS)
    return takenOver;
  return SwitchToAdhoc(service, session.ownership, pacing);
}

DWORD StopAdhoc(AdhocSession &session, WlanService &service, const AdhocPacing &pacing) {
  if (!session.adhocStarted)
    return ERROR_SUCCESS;
  return FinishSwitch(service, session.ownership, pacing);
}
