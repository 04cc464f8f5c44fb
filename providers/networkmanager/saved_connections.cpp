/*
 * Reads NetworkManager's saved connections over the bus into flat records, then narrows and orders
 * them for one device. A path from the snapshot goes through GetSettings and FromSettings into a
 * SavedConnection; UsableConnections drops those that do not fit the device, and ConnectionsNamed
 * keeps one id and sorts the winner to the front. Nothing is cached here, so each read asks the
 * bus again, while the filters work only on the records passed in.
 */
#include "saved_connections.h"

#include <algorithm>
#include <map>

#include "hardware_address.h"
#include "nm_names.h"

namespace wlanapi {

namespace {

using Settings = std::map<std::string, PropertyMap>;

// A missing section yields a shared empty map, so the lookups in FromSettings need no check of
// their own. The result may point into settings, which must therefore outlive it.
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
  // Other modes, such as "ap", still become records, but IsUsableOn turns them away.
  return WifiMode::Other;
}

// Empty for text that is no address.
std::vector<std::uint8_t> AddressBytes(const std::string &text) {
  const std::optional<HardwareAddress> address = ParseHardwareAddress(text);
  if (!address)
    return {};
  return std::vector<std::uint8_t>(address->begin(), address->end());
}

// What NetworkManager answers for an object that went away between the
// listing and the read, and for settings that are not this caller's.
bool IsSkippable(const sdbus::Error &error) {
  const std::string &name = error.getName();
  // An error outside this list is thrown on by ReadSavedConnection, so that a failing bus is not
  // mistaken for a user without profiles.
  for (const char *skipped :
       {"org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.UnknownMethod",
        "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.AccessDenied",
        "org.freedesktop.NetworkManager.Settings.PermissionDenied",
        "org.freedesktop.NetworkManager.PermissionDenied"})
    if (name == skipped)
      return true;
  return false;
}

// An empty field in the connection means no restriction. An empty deviceAddress, from text that
// did not parse, fails a connection bound to an address but matches no blacklist entry, since
// FromSettings stores no empty ones.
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

SavedConnection FromSettings(const std::string &path, const Settings &settings) {
  const PropertyMap &connection = Section(settings, "connection");
  const PropertyMap &wireless = Section(settings, "802-11-wireless");
  const PropertyMap &user = Section(settings, "user");

  SavedConnection saved;
  saved.path = path;
  saved.id = Value<std::string>(connection, "id");
  saved.uuid = Value<std::string>(connection, "uuid");
  saved.interfaceName = Value<std::string>(connection, "interface-name");
  saved.timestamp = Value<std::uint64_t>(connection, "timestamp");
  saved.accessListEntries = Value<std::vector<std::string>>(connection, "permissions").size();
  // The early return also leaves createdHere false and the ssid empty; only the fields common to
  // all connection types are filled.
  if (Value<std::string>(connection, "type") != "802-11-wireless")
    return saved; // mode stays Other: not a Wi-Fi connection
  saved.mode = ModeOf(Value<std::string>(wireless, "mode"));
  saved.ssid = Value<std::vector<std::uint8_t>>(wireless, "ssid");
  saved.macAddress = Value<std::vector<std::uint8_t>>(wireless, "mac-address");
  // Entries that do not parse are dropped. Kept as empty vectors, they would equal the empty
  // address of a device whose own address does not parse and would shut it out.
  for (const std::string &text :
       Value<std::vector<std::string>>(wireless, "mac-address-blacklist"))
    if (std::vector<std::uint8_t> address = AddressBytes(text); !address.empty())
      saved.macBlacklist.push_back(std::move(address));
  const auto data = Value<std::map<std::string, std::string>>(user, "data");
  // Only the key's presence counts; its value is not looked at.
  saved.createdHere = data.count(CREATED_HERE_KEY) == 1;
  saved.secured = settings.count("802-11-wireless-security") == 1;
  saved.keyManagement = Value<std::string>(Section(settings, "802-11-wireless-security"), "key-mgmt");
  saved.authAlgorithm = Value<std::string>(Section(settings, "802-11-wireless-security"), "auth-alg");
  return saved;
}

} // namespace

std::optional<SavedConnection> ReadSavedConnection(NmBus &bus, const std::string &path) {
  Settings settings;
  try {
    sdbus::MethodReply reply = Invoke(bus, path, nm::CONNECTION, "GetSettings");
    reply >> settings;
  } catch (const sdbus::Error &error) {
    if (!IsSkippable(error))
      throw;
    return std::nullopt;
  }
  return FromSettings(path, settings);
}

// Makes one bus call for each listed connection. The result keeps the snapshot's order, which
// ConnectionsNamed relies on to break ties.
std::vector<SavedConnection> ReadSavedConnections(NmBus &bus, const NmSnapshot &snapshot) {
  std::vector<SavedConnection> saved;
  for (const sdbus::ObjectPath &path : snapshot.connections)
    if (std::optional<SavedConnection> connection = ReadSavedConnection(bus, path))
      saved.push_back(std::move(*connection));
  return saved;
}

std::vector<SavedConnection> UsableConnections(const std::vector<SavedConnection> &saved,
                                               const WifiDevice &device) {
  // The device's address is text while the connections hold raw bytes, so it is parsed once here
  // for all the comparisons.
  const std::vector<std::uint8_t> deviceAddress = AddressBytes(device.hardwareAddress);
  std::vector<SavedConnection> usable;
  for (const SavedConnection &connection : saved)
    if (IsUsableOn(connection, device, deviceAddress))
      usable.push_back(connection);
  return usable;
}

std::vector<SavedConnection> ConnectionsNamed(const std::vector<SavedConnection> &saved,
                                              const WifiDevice &device, const std::string &id,
                                              const std::string &preferredUuid) {
  std::vector<SavedConnection> named;
  // The loop runs over a fresh copy, so moving elements out of it leaves saved untouched.
  for (SavedConnection &connection : UsableConnections(saved, device))
    if (connection.id == id)
      named.push_back(std::move(connection));
  // The sort must be stable to keep the listing order among equal timestamps. Timestamps 100, 0,
  // 300, 0 come out as 300, 100, 0, 0, with the two zeros in their listed order; if preferredUuid
  // names the last of them, that one moves to the front of all.
  std::stable_sort(named.begin(), named.end(),
                   [&](const SavedConnection &a, const SavedConnection &b) {
                     // Without the empty check, a connection that has no UUID would count as
                     // preferred whenever the caller names none.
                     const bool aPreferred = !preferredUuid.empty() && a.uuid == preferredUuid;
                     const bool bPreferred = !preferredUuid.empty() && b.uuid == preferredUuid;
                     if (aPreferred != bPreferred)
                       return aPreferred;
                     return a.timestamp > b.timestamp;
                   });
  return named;
}

} // namespace wlanapi
