// The wireless half of the stop: leaves the ad hoc network for the saved one.
#pragma once

#include "platform/win32.h"

struct WlanAdhocContext;

DWORD RestoreSavedNetwork(WlanAdhocContext *context);
