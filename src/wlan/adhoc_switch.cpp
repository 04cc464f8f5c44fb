#include "wlan/adhoc_switch.h"

#include <string>

#include "api/wlan_adhoc_context.h"
#include "wlan/adhoc_network_scan.h"
#include "wlan/adhoc_profile.h"
#include "wlan/saved_network.h"

namespace {

// Creates the ad hoc profile as an all-user profile with default permissions.
// An existing profile is kept: a failure here, "already exists" included,
// leaves the connection request to report whether the profile is usable.
void SetAdhocProfile(HANDLE clientHandle, const GUID *interfaceGuid) {
  if (!g_wlanFunctionTable.WlanSetProfile)
    return;
  std::basic_string<WCHAR> document = AdhocProfileDocument();
  DWORD reasonCode = 0;
  g_wlanFunctionTable.WlanSetProfile(clientHandle, interfaceGuid, 0,
                                     document.c_str(), nullptr, FALSE, nullptr,
                                     &reasonCode);
}

// The network is listed on `target`, so its profile exists already. When
// the interface is on another network, remember that network and leave it.
DWORD TakeListedPath(const WlanAdhocContext *context,
                     const WLAN_INTERFACE_INFO &target, AdhocMatch match,
                     const WLAN_AVAILABLE_NETWORK_LIST &networks,
                     WCHAR *savedName) {
  if (IsOnNetwork(target.isState)) {
    // Already on the ad hoc network: nothing to switch, nothing to save.
    if (match == AdhocMatch::Connected)
      return ERROR_CONNECTION_ACTIVE;
    FindConnectedProfileName(networks, savedName);
    DisconnectInterface(context->clientHandle, &target.InterfaceGuid);
  }
  SaveOldProfileName(savedName);
  return ConnectProfile(&target.InterfaceGuid, context->clientHandle,
                        AdhocProfileName(context));
}

// The scan's list of `target` is gone by now, so the displaced network's
// name comes from a list read afresh; it is released before anything else
// happens, so that no more than two blocks are ever held.
void SaveNameAndDisconnect(HANDLE clientHandle, const GUID *interfaceGuid,
                           WCHAR *savedName) {
  NetworkListHolder networks;
  if (ReadNetworkList(clientHandle, interfaceGuid, networks))
    FindConnectedProfileName(*networks.get(), savedName);
  DisconnectInterface(clientHandle, interfaceGuid);
  FreeWlanMemory(networks);
}

// No readable list shows the network: create its profile on `target` first.
DWORD TakeNotListedPath(const WlanAdhocContext *context,
                        const WLAN_INTERFACE_INFO &target, WCHAR *savedName) {
  HANDLE clientHandle = context->clientHandle;
  if (IsOnNetwork(target.isState))
    SaveNameAndDisconnect(clientHandle, &target.InterfaceGuid, savedName);
  SaveOldProfileName(savedName);
  SetAdhocProfile(clientHandle, &target.InterfaceGuid);
  return ConnectProfile(&target.InterfaceGuid, clientHandle,
                        AdhocProfileName(context));
}

// Prefer an idle interface, so that no working connection is dropped; with
// none, the last interface is as good a choice as any.
DWORD ChooseInterface(const AdhocNetworkScan &scan, DWORD interfaceCount) {
  if (scan.lastDisconnectedIndex != interfaceCount)
    return scan.lastDisconnectedIndex;
  return interfaceCount - 1;
}

} // namespace

DWORD SwitchToAdhoc(WlanAdhocContext *context) {
  // Every interface GUID handed to the service points into this list, so it
  // is held to the end and released last.
  InterfaceListHolder interfaces;
  DWORD result = EnumerateWirelessInterfaces(context->clientHandle, interfaces);
  if (result != ERROR_SUCCESS)
    return result;

  // Stays empty unless a connected profile is found: the stop then has
  // nothing to go back to, and says so by reading the empty name.
  WCHAR savedName[WLAN_MAX_NAME_LENGTH] = {};
  const WLAN_INTERFACE_INFO *entries = interfaces->InterfaceInfo;
  NetworkListHolder networks;
  AdhocNetworkScan scan =
      ScanForAdhocNetwork(context, *interfaces.get(), networks);

  if (scan.match != AdhocMatch::None) {
    result = TakeListedPath(context, entries[scan.foundIndex], scan.match,
                            *networks.get(), savedName);
  } else {
    DWORD chosen = ChooseInterface(scan, interfaces->dwNumberOfItems);
    result = TakeNotListedPath(context, entries[chosen], savedName);
  }

  FreeWlanMemory(networks);
  FreeWlanMemory(interfaces);
  return result;
}
