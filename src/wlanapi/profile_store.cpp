#include "profile_store.h"

#include <algorithm>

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
  // The connection keeps its UUID: it is the same profile, rewritten.
  const ConnectionSettings settings =
      SettingsForProfile(profile, device.interfaceName, existing.uuid);
  bus.Object(existing.path)->callMethod("Update").onInterface(nm::CONNECTION).withArguments(settings);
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

  const std::optional<WifiDevice> device = FindWifiDevice(bus, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  const std::vector<SavedConnection> existing =
      ConnectionsNamed(bus, *device, parse.profile->name);
  if (!existing.empty()) {
    if (!overwrite || AnyMadeByUser(existing))
      return ERROR_ALREADY_EXISTS;
    Replace(bus, existing.front(), *parse.profile, *device);
    return ERROR_SUCCESS;
  }

  const ConnectionSettings settings =
      SettingsForProfile(*parse.profile, device->interfaceName, NewConnectionUuid());
  sdbus::ObjectPath added;
  bus.Object(nm::SETTINGS_PATH)
      ->callMethod("AddConnection")
      .onInterface(nm::SETTINGS)
      .withArguments(settings)
      .storeResultsTo(added);
  return ERROR_SUCCESS;
}

DWORD DeleteProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &name) {
  const std::optional<WifiDevice> device = FindWifiDevice(bus, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  const std::vector<SavedConnection> named = ConnectionsNamed(bus, *device, name);
  if (named.empty())
    return ERROR_NOT_FOUND;
  bool deleted = false;
  for (const SavedConnection &connection : named) {
    if (!connection.createdHere)
      continue;
    bus.Object(connection.path)->callMethod("Delete").onInterface(nm::CONNECTION);
    deleted = true;
  }
  return deleted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace wlanapi
