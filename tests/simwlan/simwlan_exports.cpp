// The exported entry points of one variant of the simulated service. The
// variant that lacks WlanConnect, which proves the library's lookup, compiles
// this file with SIMWLAN_OMIT_WlanConnect; the control interface is in every
// variant.
//
// Everything else in the shared object is hidden (visibility preset and the
// version script simwlan.map).
#pragma GCC visibility push(default)
#include "wlan_types.h"
#include "simwlan_control.h"
#pragma GCC visibility pop

#include "sim_service.h"

using simwlan::Service;

extern "C" {

DWORD WINAPI WlanOpenHandle(DWORD dwClientVersion, PVOID pReserved,
                            PDWORD pdwNegotiatedVersion, PHANDLE phClientHandle) {
  return Service::Instance().OpenHandle(dwClientVersion, pReserved, pdwNegotiatedVersion,
                                        phClientHandle);
}

DWORD WINAPI WlanCloseHandle(HANDLE hClientHandle, PVOID pReserved) {
  return Service::Instance().CloseHandle(hClientHandle, pReserved);
}

DWORD WINAPI WlanEnumInterfaces(HANDLE hClientHandle, PVOID pReserved,
                                PWLAN_INTERFACE_INFO_LIST *ppInterfaceList) {
  return Service::Instance().EnumInterfaces(hClientHandle, pReserved, ppInterfaceList);
}

DWORD WINAPI WlanGetAvailableNetworkList(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                         DWORD dwFlags, PVOID pReserved,
                                         PWLAN_AVAILABLE_NETWORK_LIST *ppAvailableNetworkList) {
  return Service::Instance().GetAvailableNetworkList(hClientHandle, pInterfaceGuid, dwFlags,
                                                     pReserved, ppAvailableNetworkList);
}

#ifndef SIMWLAN_OMIT_WlanConnect
DWORD WINAPI WlanConnect(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                         PCWLAN_CONNECTION_PARAMETERS pConnectionParameters, PVOID pReserved) {
  return Service::Instance().Connect(hClientHandle, pInterfaceGuid, pConnectionParameters,
                                     pReserved);
}
#endif

DWORD WINAPI WlanDisconnect(HANDLE hClientHandle, const GUID *pInterfaceGuid, PVOID pReserved) {
  return Service::Instance().Disconnect(hClientHandle, pInterfaceGuid, pReserved);
}

DWORD WINAPI WlanSetProfile(HANDLE hClientHandle, const GUID *pInterfaceGuid, DWORD dwFlags,
                            LPCWSTR strProfileXml, LPCWSTR strAllUserProfileSecurity,
                            BOOL bOverwrite, PVOID pReserved, DWORD *pdwReasonCode) {
  return Service::Instance().SetProfile(hClientHandle, pInterfaceGuid, dwFlags, strProfileXml,
                                        strAllUserProfileSecurity, bOverwrite, pReserved,
                                        pdwReasonCode);
}

DWORD WINAPI WlanDeleteProfile(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                               LPCWSTR strProfileName, PVOID pReserved) {
  return Service::Instance().DeleteProfile(hClientHandle, pInterfaceGuid, strProfileName,
                                           pReserved);
}

VOID WINAPI WlanFreeMemory(PVOID pMemory) { Service::Instance().FreeMemory(pMemory); }

DWORD WINAPI WlanQueryInterface(HANDLE hClientHandle, const GUID *pInterfaceGuid,
                                WLAN_INTF_OPCODE OpCode, PVOID pReserved, PDWORD pdwDataSize,
                                PVOID *ppData, PWLAN_OPCODE_VALUE_TYPE pWlanOpcodeValueType) {
  return Service::Instance().QueryInterface(hClientHandle, pInterfaceGuid, OpCode, pReserved,
                                            pdwDataSize, ppData, pWlanOpcodeValueType);
}

void SimWlan_Reset(void) { Service::Instance().Reset(); }
void SimWlan_ReloadFromEnvironment(void) { Service::Instance().ReloadFromEnvironment(); }
int SimWlan_LoadScenarioJson(const char *json) {
  return Service::Instance().LoadScenarioJson(json);
}
int SimWlan_LoadScenarioFile(const char *path) {
  return Service::Instance().LoadScenarioFile(path);
}
const char *SimWlan_LastError(void) { return Service::Instance().LastError(); }
const char *SimWlan_StateJson(void) { return Service::Instance().StateJson(); }
const char *SimWlan_CallLogJson(void) { return Service::Instance().CallLogJson(); }
void SimWlan_ClearCallLog(void) { Service::Instance().ClearCallLog(); }
size_t SimWlan_OutstandingBlocks(void) { return Service::Instance().OutstandingBlocks(); }
size_t SimWlan_ReleaseFaults(void) { return Service::Instance().ReleaseFaults(); }
size_t SimWlan_Settle(void) { return Service::Instance().Settle(); }

} // extern "C"
