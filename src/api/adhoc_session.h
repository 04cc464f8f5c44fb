// What a start and a stop decide, between the probe and the wireless halves.
#pragma once

#include "win32.h"
#include "adhoc_pacing.h"
#include "switch_record.h"

class WlanService;

// What passes from a start to its stop beside the service: whether the
// start went on to the wireless half, and the record of the switch that it
// made or took over.
struct AdhocSession {
  bool adhocStarted = false;
  SwitchOwnership ownership;
};

// Probes for agents, takes over a switch that an earlier start left
// unfinished, and switches when no agent answered.
DWORD StartAdhoc(AdhocSession &session, WlanService &service, const AdhocPacing &pacing = {});
// The start from its probe's answer on.
DWORD StartAfterProbe(AdhocSession &session, WlanService &service, bool agentAnswered,
                      const AdhocPacing &pacing = {});
DWORD StopAdhoc(AdhocSession &session, WlanService &service, const AdhocPacing &pacing = {});
