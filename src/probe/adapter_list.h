// The computer's network adapters, as IP Helper lists them.
#pragma once

#include "scoped_handle.h"
#include "win32.h"

// The adapter list in one process-heap block, or null with the reason in
// GetLastError (ERROR_NO_DATA: the computer has no adapter). Free it with
// HeapFree(GetProcessHeap(), 0, list), or hold it in an AdapterList.
PIP_ADAPTER_INFO GetAdapterList();

// A process-heap block, freed with HeapFree.
struct AdapterListTraits {
  using handle_type = PIP_ADAPTER_INFO;
  static PIP_ADAPTER_INFO Invalid() { return nullptr; }
  static bool Close(PIP_ADAPTER_INFO list) { return HeapFree(GetProcessHeap(), 0, list) != FALSE; }
};

// Owns an adapter list for the length of a scope:
// AdapterList adapters(GetAdapterList()).
using AdapterList = fenmark::platform::ScopedHandle<AdapterListTraits>;
