// What the library reads from the Native Wifi service, as values. Every
// block the service hands out is copied into these records and released at
// once, so that no decision holds the service's memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32.h"

using WlanText = std::basic_string<WCHAR>;

struct WlanInterface {
  GUID guid{};
  WLAN_INTERFACE_STATE state = wlan_interface_state_not_ready;
};

// One entry of an interface's list of available networks.
struct WlanNetwork {
  // Exactly as listed. Nullopt when the name fills its whole field without
  // a terminator: such a name cannot be compared, saved or asked for.
  std::optional<WlanText> profileName;
  std::string ssid; // the SSID's bytes
  DOT11_BSS_TYPE bssType = dot11_BSS_type_infrastructure;
  bool connectable = false;
  DWORD flags = 0;

  bool HasProfile() const { return (flags & WLAN_AVAILABLE_NETWORK_HAS_PROFILE) != 0; }
  bool Connected() const { return (flags & WLAN_AVAILABLE_NETWORK_CONNECTED) != 0; }
};

using WlanNetworks = std::vector<WlanNetwork>;

// What the interface is doing now, with the profile it is on or joining.
struct WlanConnection {
  WLAN_INTERFACE_STATE state = wlan_interface_state_not_ready;
  std::optional<WlanText> profileName;
  DOT11_BSS_TYPE bssType = dot11_BSS_type_any;
};

using WlanAuthCipherPairs = std::vector<DOT11_AUTH_CIPHER_PAIR>;

// True for the two states in which an interface is on a network.
inline bool IsOnNetwork(WLAN_INTERFACE_STATE state) {
  return state == wlan_interface_state_connected ||
         state == wlan_interface_state_ad_hoc_network_formed;
}

// True for the states an interface passes through on its way onto a
// network or off it: neither idle nor on a network.
inline bool IsTransitional(WLAN_INTERFACE_STATE state) {
  return state == wlan_interface_state_associating ||
         state == wlan_interface_state_discovering ||
         state == wlan_interface_state_authenticating ||
         state == wlan_interface_state_disconnecting;
}
