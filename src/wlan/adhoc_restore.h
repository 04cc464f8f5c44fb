// The wireless half of the stop: leaves the ad hoc network for the saved
// one. It reads the service and the saved name, riding out a passing fault
// of the service, plans once (restore_plan.h) and carries the plan out in
// order.
#pragma once

#include "win32.h"
#include "adhoc_pacing.h"

class WlanService;

DWORD RestoreSavedNetwork(WlanService &service, const AdhocPacing &pacing = {});
