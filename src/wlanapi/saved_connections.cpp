#include "saved_connections.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "nm_names.h"

namespace wlanapi {

namespace {

using Settings = std::map<std::string, PropertyMap>;

const PropertyMap &Section(const Settings &settings, const std::string &name) {
  static const PropertyMap none;
  auto found = settings.find(name);
  return found == settings.end() ? none : found->second;
}

WifiMode ModeOf(const std::string &mode) {
  // NetworkManager's default mode is infrastructure.
  if (mode.empty() || mode == "infrastructure")
    return WifiMode::Infrastructure;
  if (mode == "adhoc")
    return WifiMode::Adhoc;
  return WifiMode::Other;
}

std::vector<std::uint8_t> AddressBytes(const std::string &text) {
  unsigned values[6];
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &values[0], &values[1],
                  &values[2], &values[3], &values[4], &values[5]) != 6)
    return {};
  return std::vector<std::uint8_t>(std::begin(values), std::end(values));
}

bool IsBound(const SavedConnection &connection) {
  return !connection.interfaceName.empty() || !connection.macAddress.empty();
}

bool IsUsableOn(const SavedConnection &connection, const WifiDevice &device,
                const std::vector<std::uint8_t> &deviceAddress) {
  if (connection.mode == WifiMode::Other)
    return false;
  if (!connection.interfaceName.empty() && connection.interfaceName != device.interfaceName)
    return false;
  if (!connection.macAddress.empty() && connection.macAddress != deviceAddress)
    return false;
  return std::find(connection.macBlacklist.begin(), connection.macBlacklist.end(),
                   deviceAddress) == connection.macBlacklist.end();
}

} // namespace

SavedConnection ReadSavedConnection(NmBus &bus, const std::string &path) {
  Settings settings;
  bus.Object(path)->callMethod("GetSettings").onInterface(nm::CONNECTION).storeResultsTo(settings);
  const PropertyMap &connection = Section(settings, "connection");
  const PropertyMap &wireless = Section(settings, "802-11-wireless");
  const PropertyMap &user = Section(settings, "user");

  SavedConnection saved;
  saved.path = path;
  saved.id = Value<std::string>(connection, "id");
  saved.uuid = Value<std::string>(connection, "uuid");
  saved.interfaceName = Value<std::string>(connection, "interface-name");
  saved.timestamp = Value<std::uint64_t>(connection, "timestamp");
  if (Value<std::string>(connection, "type") != "802-11-wireless")
    return saved; // mode stays Other: not a Wi-Fi connection
  saved.mode = ModeOf(Value<std::string>(wireless, "mode"));
  saved.ssid = Value<std::vector<std::uint8_t>>(wireless, "ssid");
  saved.macAddress = Value<std::vector<std::uint8_t>>(wireless, "mac-address");
  for (const std::string &text :
       Value<std::vector<std::string>>(wireless, "mac-address-blacklist"))
    saved.macBlacklist.push_back(AddressBytes(text));
  const auto data = Value<std::map<std::string, std::string>>(user, "data");
  saved.createdHere = data.count(CREATED_HERE_KEY) == 1;
  return saved;
}

std::vector<SavedConnection> UsableConnections(NmBus &bus, const WifiDevice &device) {
  std::vector<sdbus::ObjectPath> paths;
  bus.Object(nm::SETTINGS_PATH)
      ->callMethod("ListConnections")
      .onInterface(nm::SETTINGS)
      .storeResultsTo(paths);
  const std::vector<std::uint8_t> deviceAddress = AddressBytes(device.hardwareAddress);
  std::vector<SavedConnection> usable;
  for (const sdbus::ObjectPath &path : paths) {
    SavedConnection connection = ReadSavedConnection(bus, path);
    if (IsUsableOn(connection, device, deviceAddress))
      usable.push_back(std::move(connection));
  }
  return usable;
}

std::vector<SavedConnection> ConnectionsNamed(NmBus &bus, const WifiDevice &device,
                                              const std::string &id) {
  std::vector<SavedConnection> named;
  for (SavedConnection &connection : UsableConnections(bus, device))
    if (connection.id == id)
      named.push_back(std::move(connection));
  std::stable_sort(named.begin(), named.end(),
                   [](const SavedConnection &a, const SavedConnection &b) {
                     const bool aBound = IsBound(a);
                     const bool bBound = IsBound(b);
                     if (aBound != bBound)
                       return aBound;
                     return a.timestamp > b.timestamp;
                   });
  return named;
}

} // namespace wlanapi
