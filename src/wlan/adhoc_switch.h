// The wireless half of the start: moves one interface onto the ad hoc
// network. It reads the service once, plans once (switch_plan.h), asks the
// driver whether it can form the network, and carries the plan out in
// order; then it waits for the network to form (adhoc_wait.h).
#pragma once

#include "win32.h"
#include "adhoc_pacing.h"

class WlanService;

DWORD SwitchToAdhoc(WlanService &service, const AdhocPacing &pacing = {});
