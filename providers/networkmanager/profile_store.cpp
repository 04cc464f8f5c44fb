#include "profile_store.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "caller_permissions.h"
#include "connection_settings.h"
#include "error_mapping.h"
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

// Nothing reaches /etc: the connection lives in a keyfile under /run, which
// NetworkManager reads back when it restarts; only a reboot removes one that
// a host that died left behind. It does not connect by itself either.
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

// The permission that writing the profile needs: the new connection is
// private to a caller who is not root; a rewrite that replaces one for all
// users needs what that one needs too.
const char *PermissionToWrite(const std::vector<SavedConnection> &existing) {
  const bool forAllUsers =
      CallerOwner().empty() || (!existing.empty() && existing.front().accessListEntries != 1);
  return ModifyPermission(forAllUsers ? 0 : 1);
}

// Writes the profile; NetworkManager's own refusal of the settings (it
// verifies every connection it is given) is a refused profile, with a
// reason, like the parser's.
DWORD Write(NmBus &bus, const std::vector<SavedConnection> &existing, const WlanProfile &profile,
            const WifiDevice &device, DWORD *reasonCode) {
  try {
    if (existing.empty())
      Add(bus, profile, device);
    else
      Replace(bus, existing.front(), profile, device);
  } catch (const sdbus::Error &error) {
    if (ErrorForBusError(error.getName()) != ERROR_BAD_PROFILE)
      throw;
    *reasonCode = REASON_BAD_VALUE;
    return ERROR_BAD_PROFILE;
  }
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
  if (!existing.empty() && (!overwrite || AnyMadeByUser(existing)))
    return ERROR_ALREADY_EXISTS;
  if (const DWORD denied = RequirePermissions(bus, {PermissionToWrite(existing)});
      denied != ERROR_SUCCESS)
    return denied;
  return Write(bus, existing, *parse.profile, *device, reasonCode);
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
  std::vector<SavedConnection> ours;
  std::copy_if(named.begin(), named.end(), std::back_inserter(ours),
               [](const SavedConnection &c) { return c.createdHere; });
  if (ours.empty())
    return ERROR_ACCESS_DENIED;
  std::vector<const char *> needed;
  for (const SavedConnection &connection : ours)
    needed.push_back(ModifyPermission(connection.accessListEntries));
  if (const DWORD denied = RequirePermissions(bus, needed); denied != ERROR_SUCCESS)
    return denied;
  for (const SavedConnection &connection : ours)
    Invoke(bus, connection.path, nm::CONNECTION, "Delete");
  return ERROR_SUCCESS;
}

} // namespace wlanapi
