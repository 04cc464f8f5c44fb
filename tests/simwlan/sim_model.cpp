#include "sim_model.h"

#include <algorithm>
#include <array>
#include <utility>

namespace simwlan {

Profile *Interface::FindProfile(const std::string &name) {
  for (Profile &p : profiles)
    if (p.name == name)
      return &p;
  return nullptr;
}

const Network *Interface::FindNetwork(const std::string &ssid, DOT11_BSS_TYPE type) const {
  for (const Network &n : networks)
    if (n.ssid == ssid && n.bssType == type)
      return &n;
  return nullptr;
}

void Interface::Leave() {
  state = wlan_interface_state_disconnected;
  connectedProfile.clear();
  std::erase_if(networks, [](const Network &n) { return n.formedHere; });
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

} // namespace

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
