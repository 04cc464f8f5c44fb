#include "wlan_api.h"

#include "system_library.h"

namespace {

// GetProcAddress hands out a generic function pointer; the detour through
// void(*)() is the one cast between function types that compilers accept
// without a warning.
template <typename Function>
void Bind(Function &entry, HMODULE module, const char *name) {
  FARPROC proc = GetProcAddress(module, name);
  entry = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

WlanFunctionTable BindWlanApi(HMODULE module) {
  WlanFunctionTable table;
  table.module = module;
  if (!module)
    return table;
  Bind(table.WlanOpenHandle, module, "WlanOpenHandle");
  Bind(table.WlanCloseHandle, module, "WlanCloseHandle");
  Bind(table.WlanEnumInterfaces, module, "WlanEnumInterfaces");
  Bind(table.WlanGetAvailableNetworkList, module, "WlanGetAvailableNetworkList");
  Bind(table.WlanQueryInterface, module, "WlanQueryInterface");
  Bind(table.WlanConnect, module, "WlanConnect");
  Bind(table.WlanDisconnect, module, "WlanDisconnect");
  Bind(table.WlanSetProfile, module, "WlanSetProfile");
  Bind(table.WlanDeleteProfile, module, "WlanDeleteProfile");
  Bind(table.WlanFreeMemory, module, "WlanFreeMemory");
  return table;
}

WlanFunctionTable LoadWlanApi() {
  // Read-only once bound: the host makes one call at a time, and nothing
  // but this function writes it.
  static WlanFunctionTable binding;
  if (!binding.module)
    binding = BindWlanApi(LoadSystemLibrary(TEXT("wlanapi.dll")));
  return binding;
}
