// The wireless half of the start: moves one interface onto the ad hoc
// network. It reads the service once, plans once (switch_plan.h), asks the
// driver whether it can form the network, records the switch
// (switch_record.h) and carries the plan out in order; then it waits for
// the network to form (adhoc_wait.h). When the network does not come, it
// takes the way back (way_back.h) before it returns.
#pragma once

#include "win32.h"
#include "adhoc_pacing.h"
#include "switch_record.h"

class WlanService;

// `ownership` carries this context's mark in, and the record that the
// switch wrote, or took over, out. A record taken over (ownership.open on
// entry) is finished first: its way back is taken before a new switch, so
// that no other name is ever written over the recorded one; when that way
// back fails its result is returned and the record stays.
DWORD SwitchToAdhoc(WlanService &service, SwitchOwnership &ownership,
                    const AdhocPacing &pacing = {});
