#include "wlan/adhoc_restore.h"

#include "api/wlan_adhoc_context.h"
#include "wlan/adhoc_network_scan.h"
#include "wlan/adhoc_profile.h"
#include "wlan/saved_network.h"

namespace {

// Best effort: a profile that is already gone is what the stop wants anyway.
void DeleteAdhocProfile(const WlanAdhocContext *context,
                        const GUID *interfaceGuid) {
  if (!g_wlanFunctionTable.WlanDeleteProfile)
    return;
  g_wlanFunctionTable.WlanDeleteProfile(context->clientHandle, interfaceGuid,
                                        AdhocProfileName(context), nullptr);
}

// Leaves the ad hoc network for the one the start displaced. Only the
// disconnect is reported: once the interface is off the ad hoc network the
// rest is tidying up, and the reconnect completes, or not, later anyway.
DWORD ReturnToSavedNetwork(const WlanAdhocContext *context,
                           const GUID *interfaceGuid) {
  DWORD result = DisconnectInterface(context->clientHandle, interfaceGuid);
  DeleteAdhocProfile(context, interfaceGuid);
  WCHAR savedName[WLAN_MAX_NAME_LENGTH];
  LoadOldProfileName(savedName);
  // An empty name is passed on too: the service then refuses it, and the
  // interface is simply left for the user to reconnect.
  ConnectProfile(interfaceGuid, context->clientHandle, savedName);
  return result;
}

// Only an interface that is on the network through a connected listing of
// it has anything to undo; elsewhere the profile is merely removed.
DWORD UndoSwitch(const WlanAdhocContext *context,
                 const WLAN_INTERFACE_INFO &target, AdhocMatch match) {
  if (match == AdhocMatch::Connected && IsOnNetwork(target.isState))
    return ReturnToSavedNetwork(context, &target.InterfaceGuid);
  DeleteAdhocProfile(context, &target.InterfaceGuid);
  return ERROR_NO_NETWORK;
}

} // namespace

DWORD RestoreSavedNetwork(WlanAdhocContext *context) {
  // The GUIDs handed to the service point into this list: it goes last.
  InterfaceListHolder interfaces;
  DWORD result = EnumerateWirelessInterfaces(context->clientHandle, interfaces);
  if (result != ERROR_SUCCESS)
    return result;

  NetworkListHolder networks;
  AdhocNetworkScan scan =
      ScanForAdhocNetwork(context, *interfaces.get(), networks);
  if (scan.match == AdhocMatch::None) {
    FreeWlanMemory(interfaces);
    return ERROR_NO_NETWORK;
  }

  const WLAN_INTERFACE_INFO *entries = interfaces->InterfaceInfo;
  result = UndoSwitch(context, entries[scan.foundIndex], scan.match);
  FreeWlanMemory(networks);
  FreeWlanMemory(interfaces);
  return result;
}
