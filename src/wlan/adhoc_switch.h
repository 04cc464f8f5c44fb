// The wireless half of the start: moves one interface onto the ad hoc network.
#pragma once

#include "win32.h"

struct WlanAdhocContext;

DWORD SwitchToAdhoc(WlanAdhocContext *context);
