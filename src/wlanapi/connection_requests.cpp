#include "connection_requests.h"

#include <algorithm>

#include "nm_names.h"
#include "saved_connections.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

bool Fits(const SavedConnection &connection, DOT11_BSS_TYPE bssType, const DOT11_SSID *ssid) {
  if (bssType == dot11_BSS_type_infrastructure && connection.mode != WifiMode::Infrastructure)
    return false;
  if (bssType == dot11_BSS_type_independent && connection.mode != WifiMode::Adhoc)
    return false;
  if (!ssid)
    return true;
  const std::size_t length = std::min<std::size_t>(ssid->uSSIDLength, DOT11_SSID_MAX_LENGTH);
  return std::equal(connection.ssid.begin(), connection.ssid.end(), ssid->ucSSID,
                    ssid->ucSSID + length);
}

} // namespace

DWORD ConnectProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &name,
                     DOT11_BSS_TYPE bssType, const DOT11_SSID *ssid) {
  const std::optional<WifiDevice> device = FindWifiDevice(bus, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  for (const SavedConnection &connection : ConnectionsNamed(bus, *device, name)) {
    if (!Fits(connection, bssType, ssid))
      continue;
    sdbus::ObjectPath active;
    bus.Object(nm::MANAGER_PATH)
        ->callMethod("ActivateConnection")
        .onInterface(nm::MANAGER)
        .withArguments(sdbus::ObjectPath(connection.path), sdbus::ObjectPath(device->path),
                       sdbus::ObjectPath(nm::NO_OBJECT))
        .storeResultsTo(active);
    return ERROR_SUCCESS;
  }
  return ERROR_NOT_FOUND;
}

DWORD DisconnectInterface(NmBus &bus, const GUID &interfaceGuid) {
  const std::optional<WifiDevice> device = FindWifiDevice(bus, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  try {
    bus.Object(device->path)->callMethod("Disconnect").onInterface(nm::DEVICE);
  } catch (const sdbus::Error &error) {
    if (error.getName() != "org.freedesktop.NetworkManager.Device.NotActive")
      throw;
  }
  return ERROR_SUCCESS;
}

} // namespace wlanapi
