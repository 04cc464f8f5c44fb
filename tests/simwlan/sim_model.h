// State model of the simulated Native Wifi service: interfaces, the networks
// in range of each, the profiles stored on each, injected failures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wlan_types.h"

namespace simwlan {

struct Network {
  std::string ssid; // bytes of the SSID (at most 32), UTF-8 when text
  DOT11_BSS_TYPE bssType = dot11_BSS_type_infrastructure;
  bool connectable = true;
  bool security = false;
  std::uint32_t signal = 80;
  // An IBSS network that this station formed by connecting to an ad hoc
  // profile; it leaves range when the station leaves it.
  bool formedHere = false;
};

struct Profile {
  std::string name; // case-sensitive, as in the platform's store
  std::string ssid;
  DOT11_BSS_TYPE bssType = dot11_BSS_type_infrastructure;
  bool security = false;
  std::string xml; // the document as it was set (may be empty in a scenario)
};

// An entry of "availableNetworks": returned as it stands, without looking at
// the rest of the interface's state.
struct VerbatimEntry {
  std::string profileName;
  std::string ssid;
  DOT11_BSS_TYPE bssType = dot11_BSS_type_infrastructure;
  bool connectable = true;
  std::uint32_t notConnectableReason = 0;
  std::uint32_t flags = 0;
  bool security = false;
  std::uint32_t signal = 80;
};

struct Interface {
  GUID guid{};
  std::string description;
  WLAN_INTERFACE_STATE state = wlan_interface_state_disconnected;
  std::string connectedProfile; // empty: on no profile
  std::vector<Network> networks;
  std::vector<Profile> profiles;
  std::optional<std::vector<VerbatimEntry>> availableNetworks;

  Profile *FindProfile(const std::string &name);
  const Network *FindNetwork(const std::string &ssid, DOT11_BSS_TYPE type) const;
  // Leaves whatever network the interface is on: state disconnected, no
  // connected profile, and the IBSS networks that it formed leave range.
  void Leave();
};

struct Failure {
  std::string call;     // entry point name, e.g. "WlanConnect"
  int interfaceIndex = -1; // -1: any interface (and calls without one)
  std::uint32_t error = 0;
  long long times = -1; // -1: every matching call
};

struct State {
  std::uint32_t negotiatedVersion = 2;
  // Appended to the name of an IBSS profile that WlanSetProfile stores:
  // "-adhoc" when negotiatedVersion is 1, else nothing. This models the
  // oldest platform as the library expects it (its ad hoc profile is known
  // there as "qevadhoc-adhoc"); the published facts say nothing of it.
  std::string AdhocSuffix() const {
    return negotiatedVersion == 1 ? std::string("-adhoc") : std::string();
  }
  // A driver without ad hoc support: it accepts the connection request for
  // an IBSS profile, leaves the network it was on, and never forms one.
  bool adhocNeverForms = false;
  std::vector<Interface> interfaces;
  std::vector<Failure> failures;

  // Index of the interface with that GUID, -1 if none.
  int FindInterface(const GUID &guid) const;
};

// Names used in the JSON forms. Parsing accepts the name or the number.
const char *InterfaceStateName(WLAN_INTERFACE_STATE state);
bool ParseInterfaceState(const std::string &name, WLAN_INTERFACE_STATE &state);
const char *BssTypeName(DOT11_BSS_TYPE type);
bool ParseBssType(const std::string &name, DOT11_BSS_TYPE &type);

// The GUID an interface gets when the scenario names none: the index + 1 in
// the last group, 8f6c2b1e-0000-4000-8000-00000000000N.
GUID DefaultInterfaceGuid(std::size_t index);

} // namespace simwlan
