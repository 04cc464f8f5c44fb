// The wireless half of the start: moves one interface onto the ad hoc
// network. It reads the service once, plans once (switch_plan.h) and
// carries the plan out in order.
#pragma once

#include "win32.h"

class WlanService;

DWORD SwitchToAdhoc(WlanService &service);
