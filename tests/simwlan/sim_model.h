// State model of the simulated Native Wifi service: interfaces, the networks
// in range of each, the profiles stored on each, injected failures.
#pragma once

#include <chrono>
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
  // What the document asks for; the cipher is WEP40 or WEP104 when a clear
  // WEP key tells its length, WEP when it does not.
  DOT11_AUTH_ALGORITHM auth = DOT11_AUTH_ALGO_80211_OPEN;
  DOT11_CIPHER_ALGORITHM cipher = DOT11_CIPHER_ALGO_NONE;
  std::string xml; // the document as it was set (may be empty in a scenario)
};

// How long a connection takes to settle: a number of observations of the
// interface, or a time.
struct Delay {
  enum Kind { kPolls, kMilliseconds } kind = kPolls;
  std::uint32_t amount = 0;
};

// How a connection ends once its delay is over.
enum class Outcome { kSucceeds, kFails, kNever };

// A connection under way: it settles after `pollsLeft` more observations,
// or at `deadline`.
struct Countdown {
  Delay::Kind kind = Delay::kPolls;
  std::uint32_t pollsLeft = 0;
  std::chrono::steady_clock::time_point deadline;
};

// The pairs that a driver supports in ad hoc mode, as the
// supported_adhoc_auth_cipher_pairs opcode hands them out.
using AuthCipherPairs = std::vector<DOT11_AUTH_CIPHER_PAIR>;

// A countdown that starts now.
Countdown StartCountdown(const Delay &delay);
AuthCipherPairs DefaultAdhocPairs();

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
  // The driver's ad hoc pairs; empty: it cannot form an ad hoc network.
  AuthCipherPairs adhocPairs = DefaultAdhocPairs();
  // This interface's own connection behaviour; absent: the service's.
  std::optional<Delay> connectDelay;
  std::optional<Outcome> adhocOutcome;
  std::optional<Outcome> connectOutcome;
  // The connection under way, if any ("connectedProfile" is then the
  // profile being joined, and "state" a busy one).
  std::optional<Countdown> pending;

  Profile *FindProfile(const std::string &name);
  const Network *FindNetwork(const std::string &ssid, DOT11_BSS_TYPE type) const;
  // Connected or formed: on its profile, not only joining it.
  bool IsOn() const {
    return state == wlan_interface_state_connected ||
           state == wlan_interface_state_ad_hoc_network_formed;
  }
  // Associating, authenticating, discovering or disconnecting.
  bool IsBusy() const;
  // Whether the driver can form an ad hoc network with the profile's pair.
  bool SupportsAdhoc(const Profile &profile) const;
  // Leaves whatever network the interface is on or is joining: state
  // disconnected, no connected profile, nothing pending, and the IBSS
  // networks that it formed leave range.
  void Leave();
};

struct Failure {
  std::string call;     // entry point name, e.g. "WlanConnect"
  int interfaceIndex = -1; // -1: any interface (and calls without one)
  std::uint32_t error = 0;
  long long times = -1; // -1: every matching call
  long long skip = 0;   // matching calls let through before the first failure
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
  // The interfaces' connection behaviour where an interface names none.
  // "adhocNeverForms" in a scenario is adhocOutcome "fails".
  Delay connectDelay;
  Outcome adhocOutcome = Outcome::kSucceeds;
  Outcome connectOutcome = Outcome::kSucceeds;
  std::vector<Interface> interfaces;
  std::vector<Failure> failures;

  // Index of the interface with that GUID, -1 if none.
  int FindInterface(const GUID &guid) const;

  Delay DelayOf(const Interface &itf) const { return itf.connectDelay.value_or(connectDelay); }
  Outcome OutcomeOf(const Interface &itf, DOT11_BSS_TYPE type) const {
    return type == dot11_BSS_type_independent ? itf.adhocOutcome.value_or(adhocOutcome)
                                              : itf.connectOutcome.value_or(connectOutcome);
  }
};

// Names used in the JSON forms. Parsing accepts the name or the number.
const char *InterfaceStateName(WLAN_INTERFACE_STATE state);
bool ParseInterfaceState(const std::string &name, WLAN_INTERFACE_STATE &state);
const char *BssTypeName(DOT11_BSS_TYPE type);
bool ParseBssType(const std::string &name, DOT11_BSS_TYPE &type);

// "forms"/"connects" (the same outcome), "fails", "never"; adhoc picks the
// name used for ad hoc outcomes.
const char *OutcomeName(Outcome outcome, bool adhoc);
bool ParseOutcome(const std::string &name, Outcome &outcome);
// The short names of the algorithms ("open", "RSNA_PSK", "WEP40", "CCMP"...).
// An unnamed value prints as its number.
std::string AuthName(DOT11_AUTH_ALGORITHM auth);
bool ParseAuth(const std::string &name, DOT11_AUTH_ALGORITHM &auth);
std::string CipherName(DOT11_CIPHER_ALGORITHM cipher);
bool ParseCipher(const std::string &name, DOT11_CIPHER_ALGORITHM &cipher);

// The GUID an interface gets when the scenario names none: the index + 1 in
// the last group, 8f6c2b1e-0000-4000-8000-00000000000N.
GUID DefaultInterfaceGuid(std::size_t index);

} // namespace simwlan
