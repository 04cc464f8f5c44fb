// NetworkManager's saved Wi-Fi connections, which stand for the Native Wifi
// API's profiles: the connection's id is the profile's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nm_bus.h"
#include "wifi_devices.h"

namespace wlanapi {

enum class WifiMode { Infrastructure, Adhoc, Other };

struct SavedConnection {
  std::string path;
  std::string id;
  std::string uuid;
  std::vector<std::uint8_t> ssid;
  WifiMode mode = WifiMode::Other;
  std::string interfaceName;            // empty: any interface
  std::vector<std::uint8_t> macAddress; // empty: any device
  std::vector<std::vector<std::uint8_t>> macBlacklist;
  std::uint64_t timestamp = 0; // last activation, seconds; 0 never
  bool createdHere = false;    // made by this service's WlanSetProfile
};

// The user-data key that marks a connection as this service's own. Only
// such connections are ever deleted or overwritten.
inline constexpr const char *CREATED_HERE_KEY = "fenmark.wlanapi.profile";

SavedConnection ReadSavedConnection(NmBus &bus, const std::string &path);

// The Wi-Fi connections that can be activated on the device: bound to no
// interface or to the device's, to no hardware address or to the device's,
// and not refused to it. Infrastructure and ad hoc connections only.
std::vector<SavedConnection> UsableConnections(NmBus &bus, const WifiDevice &device);

// The usable connections whose id is exactly `id` (ids are case-sensitive,
// as profile names are in the platform's store). NetworkManager does not
// keep ids unique, so they come in the order in which they win: first those
// bound to this device by interface name or hardware address, then the most
// recently activated, then NetworkManager's own order.
std::vector<SavedConnection> ConnectionsNamed(NmBus &bus, const WifiDevice &device,
                                              const std::string &id);

} // namespace wlanapi
