// The ten Native Wifi entry points over NetworkManager. Each checks its
// arguments as the platform documents, finds the caller's client and runs
// the call under it; nothing thrown crosses into the host.
#include <cstddef>

#include "client_handles.h"
#include "connection_requests.h"
#include "error_mapping.h"
#include "interface_list.h"
#include "interface_query.h"
#include "memory_blocks.h"
#include "network_list.h"
#include "profile_store.h"
#include "wide_text.h"

using namespace wlanapi;

namespace {

constexpr DWORD HIGHEST_VERSION = 2;

// The caller's client, or the reason there is none.
DWORD WithClient(HANDLE handle, PVOID reserved, std::shared_ptr<WlanClient> &client) {
  if (!handle || reserved)
    return ERROR_INVALID_PARAMETER;
  client = FindClient(handle);
  return client ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// Runs a call on the caller's client once the arguments have passed.
template <typename Call>
DWORD Run(HANDLE handle, PVOID reserved, bool argumentsValid, Call &&call) {
  std::shared_ptr<WlanClient> client;
  const DWORD error = WithClient(handle, reserved, client);
  if (error != ERROR_SUCCESS)
    return error;
  if (!argumentsValid)
    return ERROR_INVALID_PARAMETER;
  return RunForClient(*client, call);
}

// A profile name the platform accepts: present, not empty, and shorter
// than its name fields.
bool IsProfileName(LPCWSTR name) {
  if (!name || !name[0])
    return false;
  std::size_t length = 0;
  while (name[length] && length < WLAN_MAX_NAME_LENGTH)
    ++length;
  return length < WLAN_MAX_NAME_LENGTH;
}

bool IsConnectRequest(const WLAN_CONNECTION_PARAMETERS *parameters) {
  // Only profile mode: temporary profiles and discovery have no
  // counterpart here (this service's own choice).
  if (!parameters || parameters->wlanConnectionMode != wlan_connection_mode_profile)
    return false;
  const DOT11_BSS_TYPE type = parameters->dot11BssType;
  return IsProfileName(parameters->strProfile) &&
         (type == dot11_BSS_type_infrastructure || type == dot11_BSS_type_independent ||
          type == dot11_BSS_type_any);
}

} // namespace

extern "C" {

DWORD WINAPI
WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved, PDWORD pdwNegotiatedVersion,
               PHANDLE phClientHandle) {
  if (pReserved || !pdwNegotiatedVersion || !phClientHandle || dwClientVersion == 0 ||
      dwClientVersion > HIGHEST_VERSION)
    return ERROR_INVALID_PARAMETER;
  try {
    // No bus yet: the first call that needs NetworkManager connects.
    *phClientHandle = OpenClient();
  } catch (...) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  // Version 2 is what every current platform negotiates; a client that asks
  // for 1 gets 1, as on the oldest (this service's own choice: nothing here
  // differs between the two).
  *pdwNegotiatedVersion = dwClientVersion;
  return ERROR_SUCCESS;
}

DWORD WINAPI WlanCloseHandle(HANDLE hClientHandle,
                                                                    PVOID pReserved) {
  if (!hClientHandle || pReserved)
    return ERROR_INVALID_PARAMETER;
  return CloseClient(hClientHandle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD WINAPI
WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved,
                   PWLAN_INTERFACE_INFO_LIST *ppInterfaceList) {
  return Run(hClientHandle, pReserved, ppInterfaceList != nullptr,
             [&](NmBus &bus) { return EnumerateInterfaces(bus, ppInterfaceList); });
}

DWORD WINAPI WlanGetAvailableNetworkList(
    HANDLE hClientHandle, const GUID *pInterfaceGuid, DWORD dwFlags, PVOID pReserved,
    PWLAN_AVAILABLE_NETWORK_LIST *ppAvailableNetworkList) {
  const DWORD known = WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES |
                      WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_MANUAL_HIDDEN_PROFILES;
  const bool valid = pInterfaceGuid && ppAvailableNetworkList && (dwFlags & ~known) == 0;
  return Run(hClientHandle, pReserved, valid, [&](NmBus &bus) {
    return ReadAvailableNetworks(bus, *pInterfaceGuid, dwFlags, ppAvailableNetworkList);
  });
}

DWORD WINAPI
WlanConnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
            PCWLAN_CONNECTION_PARAMETERS pConnectionParameters, PVOID pReserved) {
  const bool valid = pInterfaceGuid && IsConnectRequest(pConnectionParameters);
  return Run(hClientHandle, pReserved, valid, [&](NmBus &bus) {
    return ConnectProfile(bus, *pInterfaceGuid, ToUtf8(pConnectionParameters->strProfile),
                          pConnectionParameters->dot11BssType,
                          pConnectionParameters->pDot11Ssid);
  });
}

DWORD WINAPI
WlanDisconnect(HANDLE hClientHandle, const GUID *pInterfaceGuid, PVOID pReserved) {
  return Run(hClientHandle, pReserved, pInterfaceGuid != nullptr,
             [&](NmBus &bus) { return DisconnectInterface(bus, *pInterfaceGuid); });
}

// Only all-user profiles (flags 0): NetworkManager's connections have no
// per-user store that stands for the platform's (this service's own
// choice). The security descriptor is not used.
DWORD WINAPI
WlanSetProfile(HANDLE hClientHandle, const GUID *pInterfaceGuid, DWORD dwFlags,
               LPCWSTR strProfileXml, LPCWSTR strAllUserProfileSecurity, BOOL bOverwrite,
               PVOID pReserved, DWORD *pdwReasonCode) {
  (void)strAllUserProfileSecurity;
  const bool valid = pInterfaceGuid && strProfileXml && pdwReasonCode && dwFlags == 0;
  return Run(hClientHandle, pReserved, valid, [&](NmBus &bus) {
    return SetProfile(bus, *pInterfaceGuid, ToUtf8(strProfileXml), bOverwrite != FALSE,
                      pdwReasonCode);
  });
}

DWORD WINAPI
WlanDeleteProfile(HANDLE hClientHandle, const GUID *pInterfaceGuid, LPCWSTR strProfileName,
                  PVOID pReserved) {
  const bool valid = pInterfaceGuid && IsProfileName(strProfileName);
  return Run(hClientHandle, pReserved, valid, [&](NmBus &bus) {
    return DeleteProfile(bus, *pInterfaceGuid, ToUtf8(strProfileName));
  });
}

DWORD WINAPI WlanQueryInterface(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                WLAN_INTF_OPCODE OpCode, PVOID pReserved, PDWORD pdwDataSize,
                                PVOID *ppData, PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType) {
  const bool valid = pInterfaceGuid && pdwDataSize && ppData && IsKnownOpcode(OpCode);
  return Run(hClientHandle, pReserved, valid, [&](NmBus &bus) {
    const DWORD result = QueryInterface(bus, *pInterfaceGuid, OpCode, pdwDataSize, ppData);
    if (result == ERROR_SUCCESS && pWlanOpcodeValueType)
      *pWlanOpcodeValueType = wlan_opcode_value_type_query_only;
    return result;
  });
}

VOID WINAPI WlanFreeMemory(PVOID pMemory) {
  ReleaseBlock(pMemory);
}

} // extern "C"
