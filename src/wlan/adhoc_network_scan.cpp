#include "adhoc_network_scan.h"

#include "wlan_adhoc_context.h"
#include "adhoc_profile.h"

namespace {

// A matching entry without the connected bit does not end the walk: the
// service lists a network once per profile, and a later listing of the same
// network may be the connected one.
AdhocMatch FindAdhocEntry(const WlanAdhocContext *context,
                          const WLAN_AVAILABLE_NETWORK_LIST &networks) {
  const WLAN_AVAILABLE_NETWORK *entries = networks.Network;
  AdhocMatch match = AdhocMatch::None;
  for (DWORD i = 0; i < networks.dwNumberOfItems; ++i) {
    if (!IsAdhocNetworkEntry(context, entries[i]))
      continue;
    if (entries[i].dwFlags & WLAN_AVAILABLE_NETWORK_CONNECTED)
      return AdhocMatch::Connected;
    match = AdhocMatch::Listed;
  }
  return match;
}

} // namespace

DWORD EnumerateWirelessInterfaces(HANDLE clientHandle,
                                  InterfaceListHolder &interfaces) {
  const DWORD result = EnumerateInterfaces(clientHandle, interfaces);
  if (result != ERROR_SUCCESS)
    return result;
  if (interfaces.empty() || interfaces->dwNumberOfItems == 0) {
    FreeWlanMemory(interfaces);
    return ERROR_INVALID_SIZE;
  }
  return ERROR_SUCCESS;
}

bool IsOnNetwork(WLAN_INTERFACE_STATE state) {
  return state == wlan_interface_state_connected ||
         state == wlan_interface_state_ad_hoc_network_formed;
}

AdhocNetworkScan ScanForAdhocNetwork(const WlanAdhocContext *context,
                                     const WLAN_INTERFACE_INFO_LIST &interfaces,
                                     NetworkListHolder &networks) {
  const WLAN_INTERFACE_INFO *entries = interfaces.InterfaceInfo;
  HANDLE clientHandle = context->clientHandle;
  AdhocNetworkScan scan;
  scan.lastDisconnectedIndex = interfaces.dwNumberOfItems;

  for (DWORD i = 0; i < interfaces.dwNumberOfItems; ++i) {
    // An unreadable interface tells nothing about the network and so is
    // never a candidate either way.
    if (ReadNetworkList(clientHandle, &entries[i].InterfaceGuid, networks) !=
        ERROR_SUCCESS)
      continue;

    AdhocMatch match = FindAdhocEntry(context, *networks.get());
    if (match != AdhocMatch::None) {
      scan.match = match;
      scan.foundIndex = i;
      return scan;
    }
    if (entries[i].isState == wlan_interface_state_disconnected)
      scan.lastDisconnectedIndex = i;
    FreeWlanMemory(networks);
  }
  return scan;
}
