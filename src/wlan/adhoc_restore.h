// The wireless half of the stop: leaves the ad hoc network for the saved one.
#pragma once

#include "win32.h"

struct WlanAdhocContext;

DWORD RestoreSavedNetwork(WlanAdhocContext *context);
