#include "wlan_binding.h"

#include "system_library.h"

WlanFunctionTable g_wlanFunctionTable;

namespace {

const WlanFunctionTable &Api() { return g_wlanFunctionTable; }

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

void FreeWlanBlock(PVOID block) {
  if (block && Api().WlanFreeMemory)
    Api().WlanFreeMemory(block);
}

// Its result is not examined: a failed open leaves the handle as the call
// left it, and every later call reports its own error.
void OpenWlanClient(DWORD *negotiatedVersion, HANDLE *clientHandle) {
  if (Api().WlanOpenHandle)
    Api().WlanOpenHandle(2, nullptr, negotiatedVersion, clientHandle);
}

WlanClientHandle::~WlanClientHandle() {
  if (Api().WlanCloseHandle)
    Api().WlanCloseHandle(handle_, nullptr);
}

bool CanConnectProfile() { return Api().WlanConnect != nullptr; }

bool CanSetProfile() { return Api().WlanSetProfile != nullptr; }

DWORD EnumerateInterfaces(HANDLE clientHandle, InterfaceListHolder &interfaces) {
  if (!Api().WlanEnumInterfaces)
    return ERROR_MOD_NOT_FOUND;
  const DWORD result =
      Api().WlanEnumInterfaces(clientHandle, nullptr, interfaces.Receive());
  // The service may hand out a block even when it fails.
  if (result != ERROR_SUCCESS)
    FreeWlanMemory(interfaces);
  return result;
}

DWORD ReadNetworkList(HANDLE clientHandle, const GUID *interfaceGuid,
                      NetworkListHolder &networks) {
  if (!Api().WlanGetAvailableNetworkList)
    return ERROR_MOD_NOT_FOUND;
  // Ad hoc profiles are listed even when their network is out of range, so
  // that a profile created by an earlier start is found and reused.
  const DWORD result = Api().WlanGetAvailableNetworkList(
      clientHandle, interfaceGuid, WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES,
      nullptr, networks.Receive());
  if (result != ERROR_SUCCESS) {
    FreeWlanMemory(networks);
    return result;
  }
  if (networks.empty())
    return ERROR_INVALID_DATA;
  return ERROR_SUCCESS;
}

DWORD DisconnectInterface(HANDLE clientHandle, const GUID *interfaceGuid) {
  if (!Api().WlanDisconnect)
    return ERROR_MOD_NOT_FOUND;
  return Api().WlanDisconnect(clientHandle, interfaceGuid, nullptr);
}

DWORD SetProfile(HANDLE clientHandle, const GUID *interfaceGuid, LPCWSTR profileXml) {
  if (!Api().WlanSetProfile)
    return ERROR_MOD_NOT_FOUND;
  DWORD reasonCode = 0;
  return Api().WlanSetProfile(clientHandle, interfaceGuid, 0, profileXml, nullptr, FALSE,
                              nullptr, &reasonCode);
}

void DeleteProfile(HANDLE clientHandle, const GUID *interfaceGuid, LPCWSTR profileName) {
  if (Api().WlanDeleteProfile)
    Api().WlanDeleteProfile(clientHandle, interfaceGuid, profileName, nullptr);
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

  if (!Api().WlanConnect)
    return ERROR_MOD_NOT_FOUND;
  return Api().WlanConnect(clientHandle, interfaceGuid, &parameters, nullptr);
}
