#include "wlan/wlan_binding.h"

#include "platform/system_library.h"

WlanFunctionTable g_wlanFunctionTable;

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

void LoadWlanApi(HANDLE *clientHandle) {
  *clientHandle = nullptr;
  WlanFunctionTable &table = g_wlanFunctionTable;
  if (table.module)
    return;

  table.module = LoadSystemLibrary(TEXT("wlanapi.dll"));
  if (!table.module)
    return;

  Bind(table.WlanOpenHandle, table.module, "WlanOpenHandle");
  Bind(table.WlanEnumInterfaces, table.module, "WlanEnumInterfaces");
  Bind(table.WlanDeleteProfile, table.module, "WlanDeleteProfile");
  Bind(table.WlanGetAvailableNetworkList, table.module,
       "WlanGetAvailableNetworkList");
  Bind(table.WlanConnect, table.module, "WlanConnect");
  Bind(table.WlanDisconnect, table.module, "WlanDisconnect");
  Bind(table.WlanSetProfile, table.module, "WlanSetProfile");
  Bind(table.WlanCloseHandle, table.module, "WlanCloseHandle");
  Bind(table.WlanFreeMemory, table.module, "WlanFreeMemory");
}

DWORD ConnectProfile(const GUID *interfaceGuid, HANDLE clientHandle,
                     LPCWSTR profileName) {
  WLAN_CONNECTION_PARAMETERS parameters{};
  parameters.wlanConnectionMode = wlan_connection_mode_profile;
  parameters.strProfile = profileName;
  parameters.pDot11Ssid = nullptr;
  parameters.pDesiredBssidList = nullptr;
  parameters.dot11BssType = dot11_BSS_type_any;
  parameters.dwFlags = 0;

  if (!g_wlanFunctionTable.WlanConnect)
    return ERROR_MOD_NOT_FOUND;
  return g_wlanFunctionTable.WlanConnect(clientHandle, interfaceGuid,
                                         &parameters, nullptr);
}

void FreeWlanMemory(WlanMemoryHolderBase &holder) {
  if (holder.block_ && g_wlanFunctionTable.WlanFreeMemory)
    g_wlanFunctionTable.WlanFreeMemory(holder.block_);
  holder.block_ = nullptr;
}

WlanMemoryHolderBase::~WlanMemoryHolderBase() { FreeWlanMemory(*this); }
