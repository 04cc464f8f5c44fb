#include "adhoc_restore.h"

#include "wlan_adhoc_context.h"
#include "adhoc_network_scan.h"
#include "adhoc_profile.h"
#include "saved_network.h"

namespace {

// Best effort: a profile that is already gone is what the stop wants anyway.
void DeleteAdhocProfile(const WlanAdhocContext *context,
                        const GUID *interfaceGuid) {
  DeleteProfile(context->clientHandle, interfaceGuid, AdhocProfileName(context));
}

// Asks for the saved network. An empty name means the interface was idle
// before the start: there is nothing to go back to.
DWORD ReconnectSavedNetwork(const WlanAdhocContext *context,
                            const GUID *interfaceGuid, LPCWSTR savedName) {
  if (savedName[0] == 0)
    return ERROR_SUCCESS;
  return ConnectProfile(interfaceGuid, context->clientHandle, savedName);
}

// Leaves the ad hoc network for the one the start displaced. The result says
// whether the way back was accepted: the reconnect's refusal (or a saved
// name that cannot be read) first, otherwise the disconnect's result. The
// service completes the reconnect later; that is not waited for.
DWORD ReturnToSavedNetwork(const WlanAdhocContext *context,
                           const GUID *interfaceGuid) {
  WCHAR savedName[WLAN_MAX_NAME_LENGTH];
  const DWORD loaded = LoadOldProfileName(savedName);
  const DWORD disconnected = DisconnectInterface(context->clientHandle, interfaceGuid);
  DeleteAdhocProfile(context, interfaceGuid);
  const DWORD reconnected =
      loaded != ERROR_SUCCESS ? loaded
                              : ReconnectSavedNetwork(context, interfaceGuid, savedName);
  return reconnected != ERROR_SUCCESS ? reconnected : disconnected;
}

// The network is listed but the interface is not on it: the profile is
// removed. Many drivers accept the ad hoc connection request and then never
// form the network, which leaves the interface idle where the user's
// network was; that network is asked for again. An interface on some other
// network is on one the user chose, and stays there.
DWORD RemoveUnusedProfile(const WlanAdhocContext *context,
                          const WLAN_INTERFACE_INFO &target) {
  DeleteAdhocProfile(context, &target.InterfaceGuid);
  if (target.isState != wlan_interface_state_disconnected)
    return ERROR_NO_NETWORK;
  WCHAR savedName[WLAN_MAX_NAME_LENGTH];
  DWORD error = LoadOldProfileName(savedName);
  if (error == ERROR_SUCCESS)
    error = ReconnectSavedNetwork(context, &target.InterfaceGuid, savedName);
  return error != ERROR_SUCCESS ? error : ERROR_NO_NETWORK;
}

// Only an interface that is on the network through a connected listing of
// it has anything to undo; elsewhere the profile is merely removed.
DWORD UndoSwitch(const WlanAdhocContext *context,
                 const WLAN_INTERFACE_INFO &target, AdhocMatch match) {
  if (match == AdhocMatch::Connected && IsOnNetwork(target.isState))
    return ReturnToSavedNetwork(context, &target.InterfaceGuid);
  return RemoveUnusedProfile(context, target);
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
