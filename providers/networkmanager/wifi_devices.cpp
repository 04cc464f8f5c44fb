/*
 * Turns one reading of all of NetworkManager's objects into a list of Wi-Fi devices with lasting
 * GUIDs, and answers questions about their state from that list. ReadSnapshot takes the objects
 * from the bus once, builds a record for each managed Wi-Fi device and then settles GUID clashes
 * over the whole list. The functions that find a device or judge its state make no bus calls. The
 * references and pointers handed out point into the snapshot, so it must outlive them.
 */
#include "wifi_devices.h"

#include <algorithm>
#include <array>

#include "hardware_address.h"
#include "nm_names.h"

namespace wlanapi {

namespace {

using HardwareBytes = HardwareAddress;

// FNV-1a folded to six bytes, for a device without a permanent address of
// its own.
HardwareBytes BytesFromName(const std::string &name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : name)
    hash = (hash ^ c) * 0x100000001b3ull;
  // The low six of the hash's eight bytes are kept, lowest first: 0x1122334455667788 gives 88 77
  // 66 55 44 33.
  HardwareBytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(hash >> (8 * i));
  return bytes;
}

GUID GuidWithNode(const HardwareBytes &node, bool fromAddress) {
  // A fixed time and clock sequence of this service's own, version 1 and the
  // standard variant; the second clock byte tells an address node from a
  // name node, so the two kinds never meet.
  GUID guid{};
  // Changing any of these constants would give every device a new GUID, and a GUID that a host had
  // stored would no longer find its device.
  guid.Data1 = 0x6e6d5769;
  guid.Data2 = 0x6669;
  guid.Data3 = 0x1000;
  guid.Data4[0] = 0x80;
  guid.Data4[1] = fromAddress ? 0x00 : 0x01;
  std::copy(node.begin(), node.end(), guid.Data4 + 2);
  return guid;
}

// An address that does not parse is treated as absent, which makes InterfaceGuid fall back to the
// device's names.
std::string PermanentAddress(const PropertyMap &wireless) {
  const std::string permanent = Value<std::string>(wireless, "PermHwAddress");
  return ParseHardwareAddress(permanent) ? permanent : "";
}

// An active connection that went away since the device named it is none.
void ReadActiveConnection(const NmSnapshot &snapshot, const std::string &path, WifiDevice &wifi) {
  const PropertyMap &active = snapshot.Properties(path, nm::ACTIVE);
  // Returning here leaves the record's defaults: path "/" and state 0, which InterfaceState does
  // not read as connected.
  if (active.empty())
    return;
  wifi.activeConnection = path;
  wifi.activeState = Value<std::uint32_t>(active, "State");
  wifi.activeSaved = Value<sdbus::ObjectPath>(active, "Connection", sdbus::ObjectPath(nm::NO_OBJECT));
  wifi.activeId = Value<std::string>(active, "Id");
  wifi.activeUuid = Value<std::string>(active, "Uuid");
}

WifiDevice ReadDevice(const NmSnapshot &snapshot, const std::string &path,
                      const PropertyMap &device, const PropertyMap &wireless) {
  WifiDevice wifi;
  wifi.path = path;
  wifi.interfaceName = Value<std::string>(device, "Interface");
  wifi.driver = Value<std::string>(device, "Driver");
  wifi.udi = Value<std::string>(device, "Udi");
  wifi.state = Value<std::uint32_t>(device, "State");
  wifi.capabilities = Value<std::uint32_t>(wireless, "WirelessCapabilities");
  wifi.mode = Value<std::uint32_t>(wireless, "Mode");
  wifi.accessPoints = Value<std::vector<sdbus::ObjectPath>>(wireless, "AccessPoints");
  wifi.activeAccessPoint =
      Value<sdbus::ObjectPath>(wireless, "ActiveAccessPoint", sdbus::ObjectPath(nm::NO_OBJECT));
  wifi.hardwareAddress = PermanentAddress(wireless);
  // The GUID is made before the current address may fill hardwareAddress below. In the other
  // order, a randomized address would change the GUID from one call to the next.
  wifi.guid = InterfaceGuid(wifi.hardwareAddress, wifi.udi, wifi.interfaceName);
  if (wifi.hardwareAddress.empty())
    wifi.hardwareAddress = Value<std::string>(wireless, "HwAddress");
  ReadActiveConnection(snapshot, Value<sdbus::ObjectPath>(device, "ActiveConnection"), wifi);
  return wifi;
}

// Devices that share a permanent address (a cloned or badly programmed
// card) take their GUIDs from their names instead, so that each call lands
// on the device it names.
void TellApart(std::vector<WifiDevice> &devices) {
  // Clashes are all marked before any GUID is rewritten. If three devices share an address and the
  // first two were rewritten as soon as they matched, the third would find no equal and keep the
  // shared GUID.
  std::vector<bool> shared(devices.size(), false);
  for (std::size_t i = 0; i < devices.size(); ++i)
    for (std::size_t j = i + 1; j < devices.size(); ++j)
      if (devices[i].guid == devices[j].guid)
        shared[i] = shared[j] = true;
  for (std::size_t i = 0; i < devices.size(); ++i)
    if (shared[i])
      devices[i].guid = InterfaceGuid("", devices[i].udi, devices[i].interfaceName);
}

} // namespace

// The reference points into objects, or to a shared empty map for an unknown path, so callers can
// look up properties without checking first.
const PropertyMap &NmSnapshot::Properties(const std::string &path, const char *interface) const {
  static const PropertyMap none;
  auto found = objects.find(sdbus::ObjectPath(path));
  return found == objects.end() ? none : Interface(found->second, interface);
}

GUID InterfaceGuid(const std::string &permanentAddress, const std::string &udi,
                   const std::string &interfaceName) {
  // An empty address does not parse either; TellApart passes one on purpose to get a GUID made
  // from the names.
  if (std::optional<HardwareBytes> node = ParseHardwareAddress(permanentAddress))
    return GuidWithNode(*node, true);
  return GuidWithNode(BytesFromName(udi.empty() ? interfaceName : udi), false);
}

NmSnapshot ReadSnapshot(NmBus &bus) {
  NmSnapshot snapshot;
  snapshot.objects = bus.AllObjects();
  const PropertyMap &manager = snapshot.Properties(nm::MANAGER_PATH, nm::MANAGER);
  // A switch that NetworkManager does not report counts as on; either one reported off turns the
  // radio off.
  snapshot.radioOn = Value<bool>(manager, "WirelessEnabled", true) &&
                     Value<bool>(manager, "WirelessHardwareEnabled", true);
  snapshot.connections = Value<std::vector<sdbus::ObjectPath>>(
      snapshot.Properties(nm::SETTINGS_PATH, nm::SETTINGS), "Connections");
  // The manager's list keeps NetworkManager's order; the snapshot's map
  // does not.
  for (const sdbus::ObjectPath &path :
       Value<std::vector<sdbus::ObjectPath>>(manager, "Devices")) {
    const PropertyMap &device = snapshot.Properties(path, nm::DEVICE);
    if (Value<std::uint32_t>(device, "DeviceType") != nm::DEVICE_TYPE_WIFI)
      continue;
    if (Value<std::uint32_t>(device, "State") == nm::STATE_UNMANAGED)
      continue;
    snapshot.devices.push_back(
        ReadDevice(snapshot, path, device, snapshot.Properties(path, nm::WIRELESS)));
  }
  // This needs the complete list, since a clash shows only when every device has been read.
  TellApart(snapshot.devices);
  return snapshot;
}

const WifiDevice *FindWifiDevice(const NmSnapshot &snapshot, const GUID &guid) {
  const WifiDevice *found = nullptr;
  for (const WifiDevice &device : snapshot.devices) {
    if (!(device.guid == guid))
      continue;
    // A second match means that TellApart could not separate the two, for example when their udev
    // paths are equal too. Neither is returned, as picking one could act on the wrong device.
    if (found)
      return nullptr;
    found = &device;
  }
  return found;
}

bool IsOnNetwork(const WifiDevice &device) {
  return device.activeState == nm::ACTIVE_ACTIVATED;
}

// The active connection's state decides first. The device's own state matters only to tell
// authenticating from associating during activation, and when the connection is in none of the
// three listed states.
WLAN_INTERFACE_STATE InterfaceState(const WifiDevice &device) {
  switch (device.activeState) {
  case nm::ACTIVE_ACTIVATING:
    return device.state == nm::STATE_NEED_AUTH ? wlan_interface_state_authenticating
                                               : wlan_interface_state_associating;
  case nm::ACTIVE_ACTIVATED:
    return device.mode == nm::MODE_ADHOC ? wlan_interface_state_ad_hoc_network_formed
                                         : wlan_interface_state_connected;
  case nm::ACTIVE_DEACTIVATING:
    return wlan_interface_state_disconnecting;
  default:
    break;
  }
  if (device.state == nm::STATE_UNAVAILABLE || device.state == nm::STATE_UNMANAGED)
    return wlan_interface_state_not_ready;
  return wlan_interface_state_disconnected;
}

// The radio switch covers all devices at once, so a device can be powered down here while
// InterfaceState, which does not see the switch, still calls it disconnected.
bool IsPoweredDown(const NmSnapshot &snapshot, const WifiDevice &device) {
  return !snapshot.radioOn || device.state == nm::STATE_UNAVAILABLE ||
         device.state == nm::STATE_UNMANAGED;
}

} // namespace wlanapi
