// NetworkManager's Wi-Fi devices as the Native Wifi API's interfaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

struct WifiDevice {
  std::string path;
  std::string interfaceName;
  std::string driver;
  std::string hardwareAddress; // permanent when the device has one
  std::uint32_t state = 0;     // NMDeviceState
  std::string activeConnection; // path, "/" when none
  GUID guid{};
};

// The Wi-Fi devices in NetworkManager's order, less those it does not
// manage (this service's own choice: the platform lists enabled interfaces,
// and a device that NetworkManager leaves alone cannot be driven through
// it).
std::vector<WifiDevice> ListWifiDevices(NmBus &bus);

// The device behind an interface GUID, if it is still there.
std::optional<WifiDevice> FindWifiDevice(NmBus &bus, const GUID &guid);

// The same GUID for the same device on every call and after every restart:
// made from its permanent hardware address, like the node field of a
// time-based UUID. A device without one gets it from its current address,
// and one without either from its interface name.
GUID InterfaceGuid(const std::string &hardwareAddress, const std::string &interfaceName);

// The interface state of the Native Wifi API for the device.
WLAN_INTERFACE_STATE InterfaceState(NmBus &bus, const WifiDevice &device);

// The saved connection behind the device's active connection: its path, or
// "/" when the device has none.
std::string ActiveSavedConnection(NmBus &bus, const WifiDevice &device);

} // namespace wlanapi
