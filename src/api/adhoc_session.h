// What a start and a stop decide, between the probe and the wireless halves.
#pragma once

#include "win32.h"

struct WlanAdhocContext;
class WlanService;

DWORD StartAdhoc(WlanAdhocContext *context, WlanService &service);
DWORD StopAdhoc(WlanAdhocContext *context, WlanService &service);
