#include "profile_store.h"

#include <algorithm>
#include <map>

#include "connection_settings.h"
#include "nm_names.h"
#include "profile_document.h"
#include "saved_connections.h"
#include "wide_text.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

bool AnyMadeByUser(const std::vector<SavedConnection> &connections) {
  return std::any_of(connections.begin(), connections.end(),
                     [](const SavedConnection &c) { return !c.createdHere; });
}

void Replace(NmBus &bus, const SavedConnection &existing, const WlanProfile &profile,
             const WifiDevice &device) {
  // The connection keeps its UUID: it is the same profile, rewritten, and
  // kept in memory like a new one.
  const ConnectionSettings settings =
      SettingsForProfile(profile, device.interfaceName, existing.uuid, CallerOwner());
  std::map<std::string, sdbus::Variant> arguments, result;
  sdbus::MethodReply reply = Invoke(bus, existing.path, nm::CONNECTION, "Update2", settings,
         nm::UPDATE_IN_MEMORY | nm::UPDATE_BLOCK_AUTOCONNECT, arguments);
  reply >> result;
}

// Nothing reaches the disk: a host that dies between its start and its stop
// leaves the connection (and its key) only until NetworkManager restarts.
// It does not connect by itself either.
void Add(NmBus &bus, const WlanProfile &profile, const WifiDevice &device) {
  const ConnectionSettings settings =
      SettingsForProfile(profile, device.interfaceName, NewConnectionUuid(), CallerOwner());
  std::map<std::string, sdbus::Variant> arguments, result;
  sdbus::ObjectPath added;
  sdbus::MethodReply reply = Invoke(bus, nm::SETTINGS_PATH, nm::SETTINGS, "AddConnection2", settings,
         nm::ADD_IN_MEMORY | nm::ADD_BLOCK_AUTOCONNECT, arguments);
  reply >> added >> result;
}

// What WlanSetProfile refuses before it writes anything: a device that
// cannot connect now, or an ad hoc profile for a device without ad hoc
// mode.
DWORD Precheck(const NmSnapshot &snapshot, const WifiDevice &device, const WlanProfile &profile) {
  if (IsPoweredDown(snapshot, device))
    return ERROR_NDIS_DOT11_POWER_STATE_INVALID;
  if (profile.independent && !(device.capabilities & nm::CAP_ADHOC))
    return ERROR_NOT_SUPPORTED;
  return ERROR_SUCCESS;
}

} // namespace

DWORD SetProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &document,
                 bool overwrite, DWORD *reasonCode) {
  ProfileParse parse = ParseProfileDocument(document);
  // The name must fit the platform's fields, terminator included.
  if (parse.profile && Utf8ToUtf16(parse.profile->name).size() >= WLAN_MAX_NAME_LENGTH)
    parse = ProfileParse{std::nullopt, REASON_BAD_VALUE};
  *reasonCode = parse.reason;
  if (!parse.profile)
    return ERROR_BAD_PROFILE;

  const NmSnapshot snapshot = ReadSnapshot(bus);
  const WifiDevice *device = FindWifiDevice(snapshot, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  if (const DWORD refused = Precheck(snapshot, *device, *parse.profile); refused != ERROR_SUCCESS)
    return refused;
  const std::vector<SavedConnection> existing =
      ConnectionsNamed(ReadSavedConnections(bus, snapshot), *device, parse.profile->name);
  if (!existing.empty()) {
    if (!overwrite || AnyMadeByUser(existing))
      return ERROR_ALREADY_EXISTS;
    Replace(bus, existing.front(), *parse.profile, *device);
    return ERROR_SUCCESS;
  }
  Add(bus, *parse.profile, *device);
  return ERROR_SUCCESS;
}

DWORD DeleteProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &name) {
  const NmSnapshot snapshot = ReadSnapshot(bus);
  const WifiDevice *device = FindWifiDevice(snapshot, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  const std::vector<SavedConnection> named =
      ConnectionsNamed(ReadSavedConnections(bus, snapshot), *device, name);
  if (named.empty())
    return ERROR_NOT_FOUND;
  bool deleted = false;
  for (const SavedConnection &connection : named) {
    if (!connection.createdHere)
      continue;
    Invoke(bus, connection.path, nm::CONNECTION, "Delete");
    deleted = true;
  }
  return deleted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace wlanapi
