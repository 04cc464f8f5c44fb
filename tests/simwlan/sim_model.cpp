/*
 * Answers questions about one interface, resets it, and turns the model's enums into text and
 * back. The service in sim_connection.cpp starts from FindProfile, asks SupportsAdhoc before it
 * lets an ad hoc network form, then looks in FindNetwork; an attempt that fails ends in Leave. The
 * name and parse functions of an enum share one constexpr table, so the two directions stay in
 * step; outcomes are spelled out in their own pair of functions.
 */
#include "sim_model.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace simwlan {

// The pointer leads into the profiles vector and holds only until that vector changes;
// Service::SettleInterface copies the profile before it joins.
Profile *Interface::FindProfile(const std::string &name) {
  for (Profile &p : profiles)
    if (p.name == name)
      return &p;
  return nullptr;
}

// Both fields must match exactly, so an infrastructure and an ad hoc network may share an SSID,
// and dot11_BSS_type_any is no wildcard here.
const Network *Interface::FindNetwork(const std::string &ssid, DOT11_BSS_TYPE type) const {
  for (const Network &n : networks)
    if (n.ssid == ssid && n.bssType == type)
      return &n;
  return nullptr;
}

bool Interface::IsBusy() const {
  return state == wlan_interface_state_associating ||
         state == wlan_interface_state_authenticating ||
         state == wlan_interface_state_discovering ||
         state == wlan_interface_state_disconnecting;
}

namespace {

bool Lists(const AuthCipherPairs &pairs, DOT11_AUTH_ALGORITHM auth,
           DOT11_CIPHER_ALGORITHM cipher) {
  return std::any_of(pairs.begin(), pairs.end(), [&](const DOT11_AUTH_CIPHER_PAIR &p) {
    return p.AuthAlgoId == auth && p.CipherAlgoId == cipher;
  });
}

} // namespace

bool Interface::SupportsAdhoc(const Profile &profile) const {
  // A network without security: any driver that forms ad hoc networks at
  // all forms an open one (the sim's own reading).
  if (profile.cipher == DOT11_CIPHER_ALGO_NONE)
    return !adhocPairs.empty();
  // From here on the authentication must match as well; the fallbacks below loosen only the
  // cipher.
  if (Lists(adhocPairs, profile.auth, profile.cipher))
    return true;
  // A key of known length needs its own cipher or WEP (any length); a key of
  // unknown length is served by any WEP cipher.
  switch (profile.cipher) {
  // A WEP104 profile passes on a driver that lists the same authentication with WEP, yet not on
  // one that lists only WEP40.
  case DOT11_CIPHER_ALGO_WEP40:
  case DOT11_CIPHER_ALGO_WEP104:
    return Lists(adhocPairs, profile.auth, DOT11_CIPHER_ALGO_WEP);
  case DOT11_CIPHER_ALGO_WEP:
    return Lists(adhocPairs, profile.auth, DOT11_CIPHER_ALGO_WEP40) ||
           Lists(adhocPairs, profile.auth, DOT11_CIPHER_ALGO_WEP104);
  default:
    return false;
  }
}

void Interface::Leave() {
  state = wlan_interface_state_disconnected;
  connectedProfile.clear();
  pending.reset();
  // Erasing shifts the vector, so a pointer from FindNetwork must not be used after Leave.
  std::erase_if(networks, [](const Network &n) { return n.formedHere; });
}

// Service::Observe settles when it finds pollsLeft at 0 and otherwise counts down, so an amount of
// 2 settles at the third look and 0 at the first. A time is turned into a deadline at once, on the
// steady clock that SettleDue reads.
Countdown StartCountdown(const Delay &delay) {
  Countdown countdown;
  countdown.kind = delay.kind;
  if (delay.kind == Delay::kPolls)
    countdown.pollsLeft = delay.amount;
  else
    countdown.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay.amount);
  return countdown;
}

AuthCipherPairs DefaultAdhocPairs() {
  return {{DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP40},
          {DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP104},
          {DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP}};
}

int State::FindInterface(const GUID &guid) const {
  for (std::size_t i = 0; i < interfaces.size(); ++i)
    if (interfaces[i].guid == guid)
      return static_cast<int>(i);
  return -1;
}

namespace {

constexpr std::array<std::pair<WLAN_INTERFACE_STATE, const char *>, 8> kStates{{
    {wlan_interface_state_not_ready, "not_ready"},
    {wlan_interface_state_connected, "connected"},
    {wlan_interface_state_ad_hoc_network_formed, "ad_hoc_network_formed"},
    {wlan_interface_state_disconnecting, "disconnecting"},
    {wlan_interface_state_disconnected, "disconnected"},
    {wlan_interface_state_associating, "associating"},
    {wlan_interface_state_discovering, "discovering"},
    {wlan_interface_state_authenticating, "authenticating"},
}};

constexpr std::array<std::pair<DOT11_BSS_TYPE, const char *>, 3> kBssTypes{{
    {dot11_BSS_type_infrastructure, "infrastructure"},
    {dot11_BSS_type_independent, "independent"},
    {dot11_BSS_type_any, "any"},
}};

constexpr std::array<std::pair<DOT11_AUTH_ALGORITHM, const char *>, 6> kAuths{{
    {DOT11_AUTH_ALGO_80211_OPEN, "open"},
    {DOT11_AUTH_ALGO_80211_SHARED_KEY, "shared_key"},
    {DOT11_AUTH_ALGO_WPA, "WPA"},
    {DOT11_AUTH_ALGO_WPA_PSK, "WPA_PSK"},
    {DOT11_AUTH_ALGO_RSNA, "RSNA"},
    {DOT11_AUTH_ALGO_RSNA_PSK, "RSNA_PSK"},
}};

constexpr std::array<std::pair<DOT11_CIPHER_ALGORITHM, const char *>, 6> kCiphers{{
    {DOT11_CIPHER_ALGO_NONE, "none"},
    {DOT11_CIPHER_ALGO_WEP40, "WEP40"},
    {DOT11_CIPHER_ALGO_TKIP, "TKIP"},
    {DOT11_CIPHER_ALGO_CCMP, "CCMP"},
    {DOT11_CIPHER_ALGO_WEP104, "WEP104"},
    {DOT11_CIPHER_ALGO_WEP, "WEP"},
}};

template <typename Value, std::size_t N>
std::string NameOf(const std::array<std::pair<Value, const char *>, N> &table, Value value) {
  for (const auto &[v, name] : table)
    if (v == value)
      return name;
  // The cast keeps a large value positive: 0x80000000 prints as 2147483648.
  return std::to_string(static_cast<std::uint32_t>(value));
}

// Matches exactly, case included, and leaves value untouched when no name fits.
template <typename Value, std::size_t N>
bool ValueOf(const std::array<std::pair<Value, const char *>, N> &table, const std::string &name,
             Value &value) {
  for (const auto &[v, text] : table)
    if (name == text) {
      value = v;
      return true;
    }
  return false;
}

} // namespace

std::string AuthName(DOT11_AUTH_ALGORITHM auth) { return NameOf(kAuths, auth); }
bool ParseAuth(const std::string &name, DOT11_AUTH_ALGORITHM &auth) {
  return ValueOf(kAuths, name, auth);
}
std::string CipherName(DOT11_CIPHER_ALGORITHM cipher) { return NameOf(kCiphers, cipher); }
bool ParseCipher(const std::string &name, DOT11_CIPHER_ALGORITHM &cipher) {
  return ValueOf(kCiphers, name, cipher);
}

const char *OutcomeName(Outcome outcome, bool adhoc) {
  switch (outcome) {
  case Outcome::kSucceeds:
    return adhoc ? "forms" : "connects";
  case Outcome::kFails:
    return "fails";
  case Outcome::kNever:
    return "never";
  }
  return "unknown";
}

// Takes either success word for either kind of network, so "connects" also parses as an ad hoc
// outcome.
bool ParseOutcome(const std::string &name, Outcome &outcome) {
  if (name == "forms" || name == "connects")
    outcome = Outcome::kSucceeds;
  else if (name == "fails")
    outcome = Outcome::kFails;
  else if (name == "never")
    outcome = Outcome::kNever;
  else
    return false;
  return true;
}

// An unlisted value gives "unknown", which ParseInterfaceState does not take back. The pointer is
// to a string literal, so the caller frees nothing.
const char *InterfaceStateName(WLAN_INTERFACE_STATE state) {
  for (const auto &[value, name] : kStates)
    if (value == state)
      return name;
  return "unknown";
}

bool ParseInterfaceState(const std::string &name, WLAN_INTERFACE_STATE &state) {
  for (const auto &[value, text] : kStates)
    if (name == text) {
      state = value;
      return true;
    }
  return false;
}

const char *BssTypeName(DOT11_BSS_TYPE type) {
  for (const auto &[value, name] : kBssTypes)
    if (value == type)
      return name;
  return "unknown";
}

bool ParseBssType(const std::string &name, DOT11_BSS_TYPE &type) {
  for (const auto &[value, text] : kBssTypes)
    if (name == text) {
      type = value;
      return true;
    }
  return false;
}

// Writes index + 1 in big-endian order into the last six bytes of Data4: index 0 ends in 01, and
// index 255 gives 256, so Data4[6] is 1 and Data4[7] is 0.
GUID DefaultInterfaceGuid(std::size_t index) {
  GUID g{0x8f6c2b1e, 0x0000, 0x4000, {0x80, 0x00, 0, 0, 0, 0, 0, 0}};
  auto n = static_cast<std::uint64_t>(index + 1);
  for (int i = 7; i >= 2; --i) {
    g.Data4[i] = static_cast<std::uint8_t>(n & 0xFF);
    n >>= 8;
  }
  return g;
}

} // namespace simwlan
