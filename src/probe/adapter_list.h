// The computer's network adapters, as IP Helper lists them.
#pragma once

#include "win32.h"

// The adapter list in one process-heap block, or null. Free it with
// HeapFree(GetProcessHeap(), 0, list), or hold it in an AdapterList.
PIP_ADAPTER_INFO GetAdapterList();

// Owns an adapter list for the length of a scope.
class AdapterList {
public:
  AdapterList() : first_(GetAdapterList()) {}
  AdapterList(const AdapterList &) = delete;
  AdapterList &operator=(const AdapterList &) = delete;
  ~AdapterList();
  PIP_ADAPTER_INFO get() const { return first_; }

private:
  PIP_ADAPTER_INFO first_;
};
