/*
 * Answers one query about one Wi-Fi device by reading NetworkManager's state, building a record
 * from it and handing out a heap copy. QueryInterface takes a snapshot, finds the device by GUID
 * and picks a builder by opcode; CurrentConnection also reads the saved connection over the bus.
 * Results leave through Hand and HandPairs, which write the two out parameters only on success, so
 * an error return leaves the caller's variables as they were. Nothing is kept between calls.
 */
#include "interface_query.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "hardware_address.h"
#include "list_blocks.h"
#include "memory_blocks.h"
#include "nm_names.h"
#include "saved_connections.h"
#include "wide_text.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

// Copies a finished record from the caller's stack into a block that outlives the call. The copy
// is bytewise, so the record must be plain data that holds no pointer into itself.
DWORD Hand(const void *record, std::size_t size, DWORD *outSize, PVOID *outData) {
  void *block = AllocateBlock(size);
  if (!block)
    return ERROR_NOT_ENOUGH_MEMORY;
  std::memcpy(block, record, size);
  *outSize = static_cast<DWORD>(size);
  *outData = block;
  return ERROR_SUCCESS;
}

// The ad hoc pairs follow the device's capabilities: none without ad hoc
// mode; open without a cipher always with it; open with WEP40, WEP104 and
// WEP of any length as its WEP ciphers allow.
std::vector<DOT11_AUTH_CIPHER_PAIR> AdhocPairs(std::uint32_t capabilities) {
  std::vector<DOT11_AUTH_CIPHER_PAIR> pairs;
  // Ad hoc support gates the rest: capabilities 0x81 (ad hoc and WEP40) give open with none, WEP40
  // and WEP, three pairs, while 0x03 (both WEP ciphers, no ad hoc) gives an empty list.
  if (!(capabilities & nm::CAP_ADHOC))
    return pairs;
  pairs.push_back({DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_NONE});
  if (capabilities & nm::CAP_CIPHER_WEP40)
    pairs.push_back({DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP40});
  if (capabilities & nm::CAP_CIPHER_WEP104)
    pairs.push_back({DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP104});
  if (capabilities & (nm::CAP_CIPHER_WEP40 | nm::CAP_CIPHER_WEP104))
    pairs.push_back({DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP});
  return pairs;
}

// An empty vector is still a success: the block then has a count of 0 and room for one entry, and
// *size includes that room.
DWORD HandPairs(const std::vector<DOT11_AUTH_CIPHER_PAIR> &pairs, DWORD *size, PVOID *data) {
  std::size_t bytes = 0;
  auto *list = ListBlock<WLAN_AUTH_CIPHER_PAIR_LIST>(
      pairs, offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList), &bytes);
  if (!list)
    return ERROR_NOT_ENOUGH_MEMORY;
  *size = static_cast<DWORD>(bytes);
  *data = list;
  return ERROR_SUCCESS;
}

// Expects a zeroed record, as CurrentConnection passes. Key management other than the two values
// named here sets only the enabled flag and leaves both algorithms at 0.
void FillSecurity(const SavedConnection &saved, WLAN_SECURITY_ATTRIBUTES &security) {
  security.bSecurityEnabled = saved.secured ? TRUE : FALSE;
  // Tested before the key management, where "none" on a secured connection means WEP and not an
  // open network.
  if (!saved.secured) {
    security.dot11AuthAlgorithm = DOT11_AUTH_ALGO_80211_OPEN;
    security.dot11CipherAlgorithm = DOT11_CIPHER_ALGO_NONE;
  } else if (saved.keyManagement == "none") {
    security.dot11AuthAlgorithm = saved.authAlgorithm == "shared" ? DOT11_AUTH_ALGO_80211_SHARED_KEY
                                                                  : DOT11_AUTH_ALGO_80211_OPEN;
    security.dot11CipherAlgorithm = DOT11_CIPHER_ALGO_WEP;
  } else if (saved.keyManagement == "wpa-psk") {
    security.dot11AuthAlgorithm = DOT11_AUTH_ALGO_RSNA_PSK;
    security.dot11CipherAlgorithm = DOT11_CIPHER_ALGO_CCMP;
  }
}

// The access point the device is on, when NetworkManager names one.
void FillAssociation(const NmSnapshot &snapshot, const WifiDevice &device,
                     WLAN_ASSOCIATION_ATTRIBUTES &association) {
  const PropertyMap &point = snapshot.Properties(device.activeAccessPoint, nm::ACCESS_POINT);
  // A strength that is absent or of another type reads as 0, and an address that does not parse
  // leaves the BSSID at the caller's zeros.
  association.wlanSignalQuality = Value<std::uint8_t>(point, "Strength");
  if (const auto bssid = ParseHardwareAddress(Value<std::string>(point, "HwAddress")))
    std::copy(bssid->begin(), bssid->end(), association.dot11Bssid);
}

DWORD CurrentConnection(NmBus &bus, const NmSnapshot &snapshot, const WifiDevice &device,
                        DWORD *size, PVOID *data) {
  // A connection that is still activating passes this test; isState below tells the caller how far
  // it has come.
  if (device.activeConnection == nm::NO_OBJECT)
    return ERROR_INVALID_STATE;
  WLAN_CONNECTION_ATTRIBUTES attributes{};
  attributes.isState = InterfaceState(device);
  attributes.wlanConnectionMode = wlan_connection_mode_profile;
  // The name comes from the device's snapshot data, so it is filled even when no saved connection
  // is read below. The SSID length and the security record then stay 0, and the query still
  // succeeds.
  CopyNameToField(Utf8ToUtf16(device.activeId), attributes.strProfileName, WLAN_MAX_NAME_LENGTH);
  WLAN_ASSOCIATION_ATTRIBUTES &association = attributes.wlanAssociationAttributes;
  // A first answer from the device's own mode, which stands only when there is no saved connection
  // to replace it.
  association.dot11BssType = device.mode == nm::MODE_ADHOC ? dot11_BSS_type_independent
                                                           : dot11_BSS_type_infrastructure;
  FillAssociation(snapshot, device, association);
  // The SSID and the security come from the saved connection, the one
  // object that the snapshot does not hold.
  if (const std::optional<SavedConnection> saved = ReadSavedConnection(bus, device.activeSaved)) {
    // The connection's mode, which holds while it is still activating.
    association.dot11BssType = saved->mode == WifiMode::Adhoc ? dot11_BSS_type_independent
                                                             : dot11_BSS_type_infrastructure;
    // Bounds the copy to the fixed ucSSID array; uSSIDLength carries the length because an SSID is
    // raw bytes without a terminator.
    const std::size_t length = std::min<std::size_t>(saved->ssid.size(), DOT11_SSID_MAX_LENGTH);
    association.dot11Ssid.uSSIDLength = static_cast<ULONG>(length);
    std::copy_n(saved->ssid.begin(), length, association.dot11Ssid.ucSSID);
    FillSecurity(*saved, attributes.wlanSecurityAttributes);
  }
  return Hand(&attributes, sizeof attributes, size, data);
}

} // namespace

bool IsKnownOpcode(WLAN_INTF_OPCODE opcode) {
  // Relies on the enumeration's order: both ends count, and so does each value between them.
  return opcode >= wlan_intf_opcode_autoconf_enabled &&
         opcode <= wlan_intf_opcode_current_operation_mode;
}

DWORD QueryInterface(NmBus &bus, const GUID &interfaceGuid, WLAN_INTF_OPCODE opcode, DWORD *size,
                     PVOID *data) {
  // One snapshot serves the whole query, so the device and its access point come from the same
  // reading.
  const NmSnapshot snapshot = ReadSnapshot(bus);
  const WifiDevice *device = FindWifiDevice(snapshot, interfaceGuid);
  if (!device)
    return ERROR_INVALID_PARAMETER;
  switch (opcode) {
  case wlan_intf_opcode_interface_state: {
    const WLAN_INTERFACE_STATE state = InterfaceState(*device);
    return Hand(&state, sizeof state, size, data);
  }
  case wlan_intf_opcode_current_connection:
    return CurrentConnection(bus, snapshot, *device, size, data);
  case wlan_intf_opcode_supported_adhoc_auth_cipher_pairs:
    return HandPairs(AdhocPairs(device->capabilities), size, data);
  default:
    return ERROR_NOT_SUPPORTED;
  }
}

} // namespace wlanapi
