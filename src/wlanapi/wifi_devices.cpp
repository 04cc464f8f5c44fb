#include "wifi_devices.h"

#include <array>
#include <cstdio>

#include "nm_names.h"
#include "saved_connections.h"

namespace wlanapi {

namespace {

using HardwareBytes = std::array<std::uint8_t, 6>;

std::optional<HardwareBytes> ParseHardwareAddress(const std::string &text) {
  HardwareBytes bytes{};
  unsigned values[6];
  char end = 0;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1],
                  &values[2], &values[3], &values[4], &values[5], &end) != 6)
    return std::nullopt;
  bool allZero = true;
  for (int i = 0; i < 6; ++i) {
    bytes[i] = static_cast<std::uint8_t>(values[i]);
    allZero = allZero && bytes[i] == 0;
  }
  if (allZero)
    return std::nullopt;
  return bytes;
}

// FNV-1a folded to six bytes: only for a device without any hardware
// address, so that its GUID at least follows its name.
HardwareBytes BytesFromName(const std::string &name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : name)
    hash = (hash ^ c) * 0x100000001b3ull;
  HardwareBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(hash >> (8 * i));
  return bytes;
}

WifiDevice ReadDevice(NmBus &bus, const std::string &path, const PropertyMap &device) {
  WifiDevice wifi;
  wifi.path = path;
  wifi.interfaceName = Value<std::string>(device, "Interface");
  wifi.driver = Value<std::string>(device, "Driver");
  wifi.state = Value<std::uint32_t>(device, "State");
  wifi.activeConnection =
      Value<sdbus::ObjectPath>(device, "ActiveConnection", sdbus::ObjectPath(nm::NO_OBJECT));
  const PropertyMap wireless = bus.Properties(path, nm::WIRELESS);
  wifi.hardwareAddress = Value<std::string>(wireless, "PermHwAddress");
  if (!ParseHardwareAddress(wifi.hardwareAddress))
    wifi.hardwareAddress = Value<std::string>(wireless, "HwAddress");
  wifi.guid = InterfaceGuid(wifi.hardwareAddress, wifi.interfaceName);
  return wifi;
}

} // namespace

GUID InterfaceGuid(const std::string &hardwareAddress, const std::string &interfaceName) {
  std::optional<HardwareBytes> node = ParseHardwareAddress(hardwareAddress);
  const HardwareBytes bytes = node ? *node : BytesFromName(interfaceName);
  // A fixed time and clock sequence of this service's own, version 1 and the
  // standard variant; the address is the node.
  GUID guid{};
  guid.Data1 = 0x6e6d5769;
  guid.Data2 = 0x6669;
  guid.Data3 = 0x1000;
  guid.Data4[0] = 0x80;
  guid.Data4[1] = node ? 0x00 : 0x01;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    guid.Data4[2 + i] = bytes[i];
  return guid;
}

std::vector<WifiDevice> ListWifiDevices(NmBus &bus) {
  std::vector<sdbus::ObjectPath> paths;
  bus.Object(nm::MANAGER_PATH)->callMethod("GetDevices").onInterface(nm::MANAGER).storeResultsTo(paths);
  std::vector<WifiDevice> devices;
  for (const sdbus::ObjectPath &path : paths) {
    const PropertyMap device = bus.Properties(path, nm::DEVICE);
    if (Value<std::uint32_t>(device, "DeviceType") != nm::DEVICE_TYPE_WIFI)
      continue;
    if (Value<std::uint32_t>(device, "State") == nm::STATE_UNMANAGED)
      continue;
    devices.push_back(ReadDevice(bus, path, device));
  }
  return devices;
}

std::optional<WifiDevice> FindWifiDevice(NmBus &bus, const GUID &guid) {
  for (WifiDevice &device : ListWifiDevices(bus))
    if (device.guid == guid)
      return device;
  return std::nullopt;
}

std::string ActiveSavedConnection(NmBus &bus, const WifiDevice &device) {
  if (device.activeConnection.empty() || device.activeConnection == nm::NO_OBJECT)
    return nm::NO_OBJECT;
  const PropertyMap active = bus.Properties(device.activeConnection, nm::ACTIVE);
  return Value<sdbus::ObjectPath>(active, "Connection", sdbus::ObjectPath(nm::NO_OBJECT));
}

// The platform calls an interface connected once it has joined its network;
// NetworkManager goes on to configure addresses after that. This service's
// own reading: from the address configuration on, the interface is on its
// network, so that a host saves that network before it switches away.
WLAN_INTERFACE_STATE InterfaceState(NmBus &bus, const WifiDevice &device) {
  switch (device.state) {
  case nm::STATE_DISCONNECTED:
  case nm::STATE_FAILED:
    return wlan_interface_state_disconnected;
  case nm::STATE_PREPARE:
  case nm::STATE_CONFIG:
    return wlan_interface_state_associating;
  case nm::STATE_NEED_AUTH:
    return wlan_interface_state_authenticating;
  case nm::STATE_DEACTIVATING:
    return wlan_interface_state_disconnecting;
  case nm::STATE_IP_CONFIG:
  case nm::STATE_IP_CHECK:
  case nm::STATE_SECONDARIES:
  case nm::STATE_ACTIVATED:
    break;
  default:
    return wlan_interface_state_not_ready;
  }
  const std::string saved = ActiveSavedConnection(bus, device);
  if (saved != nm::NO_OBJECT && ReadSavedConnection(bus, saved).mode == WifiMode::Adhoc)
    return wlan_interface_state_ad_hoc_network_formed;
  return wlan_interface_state_connected;
}

} // namespace wlanapi
