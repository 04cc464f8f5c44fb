// What a start and a stop decide, between the probe and the wireless halves.
#pragma once

#include "win32.h"

struct WlanAdhocContext;

DWORD StartAdhoc(WlanAdhocContext *context);
DWORD StopAdhoc(WlanAdhocContext *context);
