// WlanConnect and WlanDisconnect: activating a saved connection on a device,
// and taking the device off its network.
#pragma once

#include <string>

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

// Activates the connection of that id on the interface (the one that wins
// among equal ids, see ConnectionsNamed), limited to the BSS type and SSID
// when the caller gives them. Returns once NetworkManager has taken the
// request; the activation completes, or fails, later. Before asking:
// 0x80342002 while Wi-Fi is off or the device unavailable, ERROR_NOT_FOUND
// when there is no such connection, ERROR_NOT_SUPPORTED for an ad hoc
// connection on a device without ad hoc mode. A connection that
// NetworkManager refuses to activate on the device although it exists
// gives ERROR_NO_MATCH. A caller whom NetworkManager would not let activate
// without asking (network-control not "yes") gets ERROR_ACCESS_DENIED and
// nothing is asked of it.
DWORD ConnectProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &name,
                     DOT11_BSS_TYPE bssType, const DOT11_SSID *ssid);

// Disconnects the device, which also holds NetworkManager's automatic
// connection back until a connection is next asked for, and remembers the
// exact connection it was on for WlanConnect. A device that is not on any
// network is already where the caller wants it: success (the platform
// leaves that case undocumented; this is this service's own choice).
// ERROR_ACCESS_DENIED, and the device left alone, when network-control is
// not "yes".
DWORD DisconnectInterface(NmBus &bus, const GUID &interfaceGuid);

} // namespace wlanapi
