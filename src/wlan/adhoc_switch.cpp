#include "adhoc_switch.h"

#include <string>

#include "wlan_adhoc_context.h"
#include "adhoc_network_scan.h"
#include "adhoc_profile.h"
#include "saved_network.h"

// The user's network comes first. The switch never takes an interface off a
// network whose exact name it has not saved where the stop will find it,
// finds out what it cannot do before it changes anything, and puts the
// interface back when the connection request that should have followed is
// refused.

namespace {

// The name of the profile through which the interface is connected, exactly
// as the service lists it, into savedName. An interface that is on a
// network no listing shows as connected (ERROR_NOT_FOUND), or whose listed
// name is empty or fills its field without a terminator
// (ERROR_INVALID_NAME), has no name that could be saved.
DWORD ReadDisplacedProfileName(const WLAN_AVAILABLE_NETWORK_LIST &networks,
                               WCHAR *savedName) {
  const WLAN_AVAILABLE_NETWORK *entry = FindConnectedEntry(networks);
  if (!entry)
    return ERROR_NOT_FOUND;
  if (!HasTerminatedProfileName(*entry) || entry->strProfileName[0] == 0)
    return ERROR_INVALID_NAME;
  lstrcpyW(savedName, entry->strProfileName);
  return ERROR_SUCCESS;
}

// Asks for the ad hoc network; when the service refuses, asks for the
// network that was left for it, so that the user is not stranded. A
// disconnected interface had no network to go back to.
DWORD ConnectOrRejoin(const WlanAdhocContext *context, const GUID *interfaceGuid,
                      bool disconnected, LPCWSTR savedName) {
  const DWORD result = ConnectProfile(interfaceGuid, context->clientHandle,
                                      AdhocProfileName(context));
  if (result != ERROR_SUCCESS && disconnected)
    ConnectProfile(interfaceGuid, context->clientHandle, savedName);
  return result;
}

// The network is listed on `target`, so its profile exists already. When
// the interface is on another network, remember that network and leave it.
DWORD TakeListedPath(const WlanAdhocContext *context,
                     const WLAN_INTERFACE_INFO &target, AdhocMatch match,
                     const WLAN_AVAILABLE_NETWORK_LIST &networks,
                     WCHAR *savedName) {
  const bool onNetwork = IsOnNetwork(target.isState);
  // Already on the ad hoc network: nothing to switch, nothing to save.
  if (onNetwork && match == AdhocMatch::Connected)
    return ERROR_CONNECTION_ACTIVE;
  if (!CanConnectProfile())
    return ERROR_MOD_NOT_FOUND;

  DWORD error = onNetwork ? ReadDisplacedProfileName(networks, savedName)
                          : ERROR_SUCCESS;
  if (error == ERROR_SUCCESS)
    error = SaveOldProfileName(savedName);
  if (error != ERROR_SUCCESS)
    return error;

  if (onNetwork)
    DisconnectInterface(context->clientHandle, &target.InterfaceGuid);
  return ConnectOrRejoin(context, &target.InterfaceGuid, onNetwork, savedName);
}

// The scan's list of `target` is gone by now, so the displaced network's
// name comes from a list read afresh. The name is saved while that list is
// held, before the disconnect; the list goes before anything else happens,
// so that no more than two blocks are ever held.
DWORD SaveNameAndDisconnect(HANDLE clientHandle, const GUID *interfaceGuid,
                            WCHAR *savedName) {
  NetworkListHolder networks;
  DWORD error = ReadNetworkList(clientHandle, interfaceGuid, networks);
  if (error == ERROR_SUCCESS)
    error = ReadDisplacedProfileName(*networks.get(), savedName);
  if (error == ERROR_SUCCESS)
    error = SaveOldProfileName(savedName);
  if (error != ERROR_SUCCESS)
    return error;
  DisconnectInterface(clientHandle, interfaceGuid);
  FreeWlanMemory(networks);
  return ERROR_SUCCESS;
}

// No readable list shows the network: create its profile on `target` first.
DWORD TakeNotListedPath(const WlanAdhocContext *context,
                        const WLAN_INTERFACE_INFO &target, WCHAR *savedName) {
  if (!CanConnectProfile() || !CanSetProfile())
    return ERROR_MOD_NOT_FOUND;
  // Built before anything changes: building it is what may run out of
  // memory.
  const std::basic_string<WCHAR> document = AdhocProfileDocument();

  HANDLE clientHandle = context->clientHandle;
  const GUID *interfaceGuid = &target.InterfaceGuid;
  const bool onNetwork = IsOnNetwork(target.isState);
  const DWORD error = onNetwork
                          ? SaveNameAndDisconnect(clientHandle, interfaceGuid, savedName)
                          : SaveOldProfileName(savedName);
  if (error != ERROR_SUCCESS)
    return error;

  // An existing profile is kept: a failure here, "already exists" included,
  // leaves the connection request to report whether the profile is usable.
  SetProfile(clientHandle, interfaceGuid, document.c_str());
  return ConnectOrRejoin(context, interfaceGuid, onNetwork, savedName);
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

  // Stays empty unless the interface is on a network: the stop then has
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
