// The Native Wifi entry points as the system's wlanapi.dll offers them. The
// library never links against the API: it looks each entry point up at run
// time, so that it loads and answers its host also where the API is missing.
#pragma once

#include "win32.h"

struct WlanFunctionTable {
  HMODULE module = nullptr;
  decltype(&::WlanOpenHandle) WlanOpenHandle = nullptr;
  decltype(&::WlanCloseHandle) WlanCloseHandle = nullptr;
  decltype(&::WlanEnumInterfaces) WlanEnumInterfaces = nullptr;
  decltype(&::WlanGetAvailableNetworkList) WlanGetAvailableNetworkList = nullptr;
  decltype(&::WlanQueryInterface) WlanQueryInterface = nullptr;
  decltype(&::WlanConnect) WlanConnect = nullptr;
  decltype(&::WlanDisconnect) WlanDisconnect = nullptr;
  decltype(&::WlanSetProfile) WlanSetProfile = nullptr;
  decltype(&::WlanDeleteProfile) WlanDeleteProfile = nullptr;
  decltype(&::WlanFreeMemory) WlanFreeMemory = nullptr;
};

// The entry points that `module` exports, each null where it has none.
WlanFunctionTable BindWlanApi(HMODULE module);

// The process's one binding of the system's wlanapi.dll: made by the first
// call that finds the library and kept for the process (the module is never
// unloaded). Without the library every entry is null, and a later call
// tries again.
WlanFunctionTable LoadWlanApi();
