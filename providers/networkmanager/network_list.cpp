#include "network_list.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "list_blocks.h"
#include "nm_names.h"
#include "saved_connections.h"
#include "wide_text.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

// The access points that share an SSID and a kind make one network.
struct SeenNetwork {
  std::vector<std::uint8_t> ssid;
  DOT11_BSS_TYPE bssType = dot11_BSS_type_infrastructure;
  ULONG bssids = 0;
  ULONG quality = 0;
  bool secured = false;
};

DOT11_BSS_TYPE BssTypeOf(WifiMode mode) {
  return mode == WifiMode::Adhoc ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
}

void AddAccessPoint(std::vector<SeenNetwork> &networks, const PropertyMap &point) {
  const auto ssid = Value<std::vector<std::uint8_t>>(point, "Ssid");
  const std::uint32_t mode = Value<std::uint32_t>(point, "Mode");
  // Hidden networks and modes other than the two the platform knows are
  // left out: this service's own choice.
  if (ssid.empty() || (mode != nm::MODE_ADHOC && mode != nm::MODE_INFRASTRUCTURE))
    return;
  const DOT11_BSS_TYPE bssType =
      mode == nm::MODE_ADHOC ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
  auto same = std::find_if(networks.begin(), networks.end(), [&](const SeenNetwork &seen) {
    return seen.ssid == ssid && seen.bssType == bssType;
  });
  if (same == networks.end())
    same = networks.insert(networks.end(), SeenNetwork{ssid, bssType});
  same->bssids += 1;
  same->quality = std::max<ULONG>(same->quality, Value<std::uint8_t>(point, "Strength"));
  same->secured = same->secured || (Value<std::uint32_t>(point, "Flags") & nm::AP_PRIVACY) ||
                  Value<std::uint32_t>(point, "WpaFlags") || Value<std::uint32_t>(point, "RsnFlags");
}

// An access point that went away since the device listed it is not in
// range any more: skipped.
std::vector<SeenNetwork> SeenNetworks(const NmSnapshot &snapshot, const WifiDevice &device) {
  std::vector<SeenNetwork> networks;
  for (const sdbus::ObjectPath &point : device.accessPoints) {
    const PropertyMap &properties = snapshot.Properties(point, nm::ACCESS_POINT);
    if (!properties.empty())
      AddAccessPoint(networks, properties);
  }
  return networks;
}

WLAN_AVAILABLE_NETWORK Entry(const SeenNetwork &network) {
  WLAN_AVAILABLE_NETWORK entry{};
  const std::size_t length = std::min<std::size_t>(network.ssid.size(), DOT11_SSID_MAX_LENGTH);
  entry.dot11Ssid.uSSIDLength = static_cast<ULONG>(length);
  std::copy_n(network.ssid.begin(), length, entry.dot11Ssid.ucSSID);
  entry.dot11BssType = network.bssType;
  entry.uNumberOfBssids = network.bssids;
  // Every listed network can be asked for; NetworkManager decides when it
  // activates.
  entry.bNetworkConnectable = TRUE;
  entry.uNumberOfPhyTypes = 1;
  entry.dot11PhyTypes[0] = dot11_phy_type_unknown;
  entry.wlanSignalQuality = network.quality;
  entry.bSecurityEnabled = network.secured ? TRUE : FALSE;
  // NetworkManager tells whether a network is protected, not the exact
  // algorithms: open networks say open and no cipher, protected ones leave
  // both at 0 (this service's own choice).
  if (!network.secured) {
    entry.dot11DefaultAuthAlgorithm = DOT11_AUTH_ALGO_80211_OPEN;
    entry.dot11DefaultCipherAlgorithm = DOT11_CIPHER_ALGO_NONE;
  }
  return entry;
}

WLAN_AVAILABLE_NETWORK ProfileEntry(const SeenNetwork &network, const SavedConnection &profile,
                                    const std::string &activeSaved) {
  WLAN_AVAILABLE_NETWORK entry = Entry(network);
  CopyNameToField(Utf8ToUtf16(profile.id), entry.strProfileName, WLAN_MAX_NAME_LENGTH);
  entry.dwFlags = WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
  if (profile.path == activeSaved)
    entry.dwFlags |= WLAN_AVAILABLE_NETWORK_CONNECTED;
  return entry;
}

class NetworkListBuilder {
public:
  NetworkListBuilder(std::vector<SavedConnection> profiles, std::string activeSaved)
      : profiles_(std::move(profiles)), listed_(profiles_.size(), false),
        activeSaved_(std::move(activeSaved)) {}

  // A network in range: once per saved connection that matches it, as the
  // platform lists a network once per profile, or once without a name.
  void AddInRange(const SeenNetwork &network) {
    bool matched = false;
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
      if (profiles_[i].ssid != network.ssid || BssTypeOf(profiles_[i].mode) != network.bssType)
        continue;
      entries_.push_back(ProfileEntry(network, profiles_[i], activeSaved_));
      listed_[i] = matched = true;
    }
    if (!matched)
      entries_.push_back(Entry(network));
  }

  // Saved connections not in range: ad hoc ones when the caller asks for
  // them, and the one the device is on whatever its kind (this service's
  // own choice: a network the interface is on is listed as connected even
  // when no access point of it shows).
  void AddOutOfRange(bool allAdhoc) {
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
      const SavedConnection &profile = profiles_[i];
      const bool wanted = (allAdhoc && profile.mode == WifiMode::Adhoc) ||
                          profile.path == activeSaved_;
      if (listed_[i] || !wanted)
        continue;
      SeenNetwork absent{profile.ssid, BssTypeOf(profile.mode)};
      entries_.push_back(ProfileEntry(absent, profile, activeSaved_));
      listed_[i] = true;
    }
  }

  const std::vector<WLAN_AVAILABLE_NETWORK> &Entries() const { return entries_; }

private:
  std::vector<SavedConnection> profiles_;
  std::vector<bool> listed_;
  std::string activeSaved_;
  std::vector<WLAN_AVAILABLE_NETWORK> entries_;
};

// The saved connection the device is on; "/" unless NetworkManager reports
// that connection activated, so that a network still activating or going
// away is not listed as connected.
std::string ConnectedSaved(const WifiDevice &device) {
  return IsOnNetwork(device) ? device.activeSaved : nm::NO_OBJECT;
}

} // namespace

DWORD ReadAvailableNetworks(NmBus &bus, const GUID &interfaceGuid, DWORD flags,
                            PWLAN_AVAILABLE_NETWORK_LIST *list) {
  const NmSnapshot snapshot = ReadSnapshot(bus);
  const WifiDevice *device = FindWifiDevice(snapshot, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  if (!snapshot.radioOn)
    return ERROR_NDIS_DOT11_POWER_STATE_INVALID;

  NetworkListBuilder builder(UsableConnections(ReadSavedConnections(bus, snapshot), *device),
                             ConnectedSaved(*device));
  for (const SeenNetwork &network : SeenNetworks(snapshot, *device))
    builder.AddInRange(network);
  builder.AddOutOfRange((flags & WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES) != 0);

  const std::vector<WLAN_AVAILABLE_NETWORK> &entries = builder.Entries();
  auto *block =
      ListBlock<WLAN_AVAILABLE_NETWORK_LIST>(entries, offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network));
  if (!block)
    return ERROR_NOT_ENOUGH_MEMORY;
  *list = block;
  return ERROR_SUCCESS;
}

} // namespace wlanapi
