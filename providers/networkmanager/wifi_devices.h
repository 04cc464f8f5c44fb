// NetworkManager's Wi-Fi devices as the Native Wifi API's interfaces, read
// from one snapshot of all of NetworkManager's objects.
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
  std::string udi;
  std::string hardwareAddress; // the permanent one; else the current one
  std::uint32_t state = 0;     // NMDeviceState
  std::uint32_t capabilities = 0; // NMDeviceWifiCapabilities
  std::uint32_t mode = 0;         // NM80211Mode, what the device runs now
  std::vector<sdbus::ObjectPath> accessPoints;
  std::string activeAccessPoint = "/";
  // The device's active connection: its path ("/" when none), its state
  // (NMActiveConnectionState, 0 when none), the saved connection behind it
  // and that connection's id and UUID.
  std::string activeConnection = "/";
  std::uint32_t activeState = 0;
  std::string activeSaved = "/";
  std::string activeId;
  std::string activeUuid;
  GUID guid{};
};

// What one entry point knows of NetworkManager: read once, in one round
// trip, and never again within the call.
struct NmSnapshot {
  ManagedObjects objects;
  bool radioOn = true;   // Wi-Fi switched on, in software and hardware
  std::vector<WifiDevice> devices;
  std::vector<sdbus::ObjectPath> connections; // the saved ones, in NetworkManager's order

  // An object's properties of one interface; empty when it has none.
  const PropertyMap &Properties(const std::string &path, const char *interface) const;
};

// The Wi-Fi devices in NetworkManager's order, less those it does not
// manage (this service's own choice: the platform lists enabled interfaces,
// and a device that NetworkManager leaves alone cannot be driven through
// it).
NmSnapshot ReadSnapshot(NmBus &bus);

// The device behind an interface GUID: null when no device has it, or when
// two do (both ERROR_INVALID_PARAMETER for the caller).
const WifiDevice *FindWifiDevice(const NmSnapshot &snapshot, const GUID &guid);

// The same GUID for the same device on every call and after every restart:
// made from its permanent hardware address, like the node field of a
// time-based UUID. A device without one (NetworkManager then randomizes the
// current address while it scans) and devices that share one get it from
// what does not change while the device lives: its udev path, else its
// interface name. Never from the current address.
GUID InterfaceGuid(const std::string &permanentAddress, const std::string &udi,
                   const std::string &interfaceName);

// Whether the device is on a network: only a connection that NetworkManager
// reports activated counts, not one still activating or going away.
bool IsOnNetwork(const WifiDevice &device);

// The interface state of the Native Wifi API for the device, consistent
// with IsOnNetwork.
WLAN_INTERFACE_STATE InterfaceState(const WifiDevice &device);

// Wi-Fi switched off, or the device not ready to connect: nothing may be
// asked of it (the platform's 0x80342002).
bool IsPoweredDown(const NmSnapshot &snapshot, const WifiDevice &device);

} // namespace wlanapi
