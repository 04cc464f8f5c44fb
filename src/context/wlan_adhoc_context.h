// The record that passes from WlanAdhocStart_ to WlanAdhocStop_: whether the
// start began the switch that the stop must undo. The Native Wifi service
// that the start opened travels beside it, in the context that the host
// holds (api/exports.cpp).
#pragma once

#include "win32.h"

struct WlanAdhocContext {
  DWORD adhocStarted = 0;
};
