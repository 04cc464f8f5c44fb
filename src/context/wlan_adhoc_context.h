// The record that passes from WlanAdhocStart_ to WlanAdhocStop_. The probe's
// receiving thread counts replies into it while the calling thread polls.
// The Native Wifi service that the start opened travels beside it, in the
// context that the host holds (api/exports.cpp).
#pragma once

#include <atomic>

#include "win32.h"

struct WlanAdhocContext {
  // One writer (the receiving thread), one reader (the polling thread):
  // relaxed atomics give whole, current values without a lock.
  std::atomic<DWORD> wiredReplies{0};
  std::atomic<DWORD> wirelessReplies{0};
  DWORD adhocStarted = 0;
};

static_assert(sizeof(std::atomic<DWORD>) == sizeof(DWORD));
