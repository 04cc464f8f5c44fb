// NetworkManager's saved Wi-Fi connections, which stand for the Native Wifi
// API's profiles: the connection's id is the profile's name.
#pragma once

#include <cstdint>
#include <optional>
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
  bool secured = false;        // has a wireless security setting
  std::string keyManagement;   // its key-mgmt: none (WEP), wpa-psk, ...
  std::string authAlgorithm;   // its auth-alg: open, shared
  std::size_t accessListEntries = 0; // connection.permissions; 0: for all users
};

// The user-data key that marks a connection as this service's own. Only
// such connections are ever deleted or overwritten.
inline constexpr const char *CREATED_HERE_KEY = "fenmark.wlanapi.profile";

// The saved connections whose settings this caller may read, each read
// once. A connection that went away since it was listed (UnknownObject,
// UnknownMethod) or whose settings are denied to this caller (another
// user's private connection) is skipped: it is not this caller's profile.
std::vector<SavedConnection> ReadSavedConnections(NmBus &bus, const NmSnapshot &snapshot);

// One saved connection, or none when it is skipped for the same reasons.
std::optional<SavedConnection> ReadSavedConnection(NmBus &bus, const std::string &path);

// The Wi-Fi connections that can be activated on the device: bound to no
// interface or to the device's, to no hardware address or to the device's,
// and not refused to it. Infrastructure and ad hoc connections only.
std::vector<SavedConnection> UsableConnections(const std::vector<SavedConnection> &saved,
                                               const WifiDevice &device);

// The usable connections whose id is exactly `id` (ids are case-sensitive,
// as profile names are in the platform's store). NetworkManager does not
// keep ids unique, so they come in the order in which they win: the one
// with `preferredUuid` first (the connection that this service last took
// the device off), then the most recently activated, then NetworkManager's
// own order.
std::vector<SavedConnection> ConnectionsNamed(const std::vector<SavedConnection> &saved,
                                              const WifiDevice &device, const std::string &id,
                                              const std::string &preferredUuid = "");

} // namespace wlanapi
