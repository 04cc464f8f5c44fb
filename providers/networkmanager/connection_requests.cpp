/*
 * Turns connect and disconnect calls into NetworkManager requests. Both work from one snapshot:
 * they find the device by GUID, settle what can be answered locally, and check network-control
 * just before the request that changes something. Disconnecting records the id and UUID the device
 * was on, and connecting hands that UUID to ConnectionsNamed. Bus errors not handled here are
 * thrown on to the caller.
 */
#include "connection_requests.h"

#include <algorithm>

#include "caller_permissions.h"
#include "displaced_connections.h"
#include "error_mapping.h"
#include "nm_names.h"
#include "saved_connections.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

// A BSS type that is neither infrastructure nor independent passes both mode tests, and a null
// SSID matches every network.
bool Fits(const SavedConnection &connection, DOT11_BSS_TYPE bssType, const DOT11_SSID *ssid) {
  if (bssType == dot11_BSS_type_infrastructure && connection.mode != WifiMode::Infrastructure)
    return false;
  if (bssType == dot11_BSS_type_independent && connection.mode != WifiMode::Adhoc)
    return false;
  if (!ssid)
    return true;
  // The clamp keeps a caller's oversized length from reading past ucSSID. The four-iterator
  // std::equal also compares lengths, so "home" does not match "home2".
  const std::size_t length = std::min<std::size_t>(ssid->uSSIDLength, DOT11_SSID_MAX_LENGTH);
  return std::equal(connection.ssid.begin(), connection.ssid.end(), ssid->ucSSID,
                    ssid->ucSSID + length);
}

DWORD Activate(NmBus &bus, const SavedConnection &connection, const WifiDevice &device) {
  try {
    sdbus::ObjectPath active;
    sdbus::MethodReply reply = Invoke(bus, nm::MANAGER_PATH, nm::MANAGER, "ActivateConnection",
           sdbus::ObjectPath(connection.path), sdbus::ObjectPath(device.path),
           sdbus::ObjectPath(nm::NO_OBJECT));
    reply >> active;
  } catch (const sdbus::Error &error) {
    // Caught here because ErrorForBusError would turn UnknownConnection into ERROR_NOT_FOUND,
    // which ConnectProfile keeps for a name with no fitting connection.
    if (IsActivationRefusal(error.getName()))
      return ERROR_NO_MATCH;
    throw;
  }
  return ERROR_SUCCESS;
}

} // namespace

DWORD ConnectProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &name,
                     DOT11_BSS_TYPE bssType, const DOT11_SSID *ssid) {
  const NmSnapshot snapshot = ReadSnapshot(bus);
  const WifiDevice *device = FindWifiDevice(snapshot, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  if (IsPoweredDown(snapshot, *device))
    return ERROR_NDIS_DOT11_POWER_STATE_INVALID;
  const std::vector<SavedConnection> saved = ReadSavedConnections(bus, snapshot);
  // Only the first connection that fits is tried: a missing ad hoc mode, a denial or a refused
  // activation ends the call, with no fallback to the next one.
  for (const SavedConnection &connection :
       ConnectionsNamed(saved, *device, name, DisplacedUuid(interfaceGuid, name))) {
    if (!Fits(connection, bssType, ssid))
      continue;
    if (connection.mode == WifiMode::Adhoc && !(device->capabilities & nm::CAP_ADHOC))
      return ERROR_NOT_SUPPORTED;
    if (const DWORD denied = RequirePermissions(bus, {nm::NETWORK_CONTROL}); denied != ERROR_SUCCESS)
      return denied;
    return Activate(bus, connection, *device);
  }
  return ERROR_NOT_FOUND;
}

DWORD DisconnectInterface(NmBus &bus, const GUID &interfaceGuid) {
  const NmSnapshot snapshot = ReadSnapshot(bus);
  const WifiDevice *device = FindWifiDevice(snapshot, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  // Tested before the permission, so an idle device gives success even to a caller without
  // network-control.
  if (device->activeConnection == nm::NO_OBJECT)
    return ERROR_SUCCESS;
  if (const DWORD denied = RequirePermissions(bus, {nm::NETWORK_CONTROL}); denied != ERROR_SUCCESS)
    return denied;
  try {
    Invoke(bus, device->path, nm::DEVICE, "Disconnect");
  } catch (const sdbus::Error &error) {
    // The device can lose its connection between the snapshot and this call; that counts as
    // disconnected, and the connection from the snapshot is still remembered below.
    if (error.getName() != "org.freedesktop.NetworkManager.Device.NotActive")
      throw;
  }
  // Comes after the request, so a disconnect that fails with another error leaves the earlier
  // record as it was.
  RememberDisplaced(interfaceGuid, device->activeId, device->activeUuid);
  return ERROR_SUCCESS;
}

} // namespace wlanapi
