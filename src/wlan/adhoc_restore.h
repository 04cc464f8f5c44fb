// The wireless half of the stop. It follows the record of the switch that
// its context made or took over (way_back.h); without one it reads the
// service and the saved name, riding out a passing fault of the service,
// plans once (restore_plan.h) and carries the plan out in order, as for a
// settings file that an earlier version wrote.
#pragma once

#include "win32.h"
#include "adhoc_pacing.h"
#include "switch_record.h"

class WlanService;

// The stop of a context whose start reached the wireless half: the way back
// of its record when the file's record is still its own; FENMARK_NO_NETWORK
// when there is nothing left for it to undo (its start took the way back
// already, or a newer start took the record over); RestoreSavedNetwork
// when its start wrote no record.
DWORD FinishSwitch(WlanService &service, SwitchOwnership &ownership,
                   const AdhocPacing &pacing = {});

// Leaves the ad hoc network for the saved one, found by reading the
// service: the first interface that lists the ad hoc network.
DWORD RestoreSavedNetwork(WlanService &service, const AdhocPacing &pacing = {});
