#include "wlan_service.h"

#include <cstddef>

// Owns one block that the service handed out and releases it once through
// WlanFreeMemory, also when copying it runs out of memory.
template <typename Block> class WlanService::Owned {
public:
  explicit Owned(const WlanService &service) : service_(service) {}
  Owned(const Owned &) = delete;
  Owned &operator=(const Owned &) = delete;
  ~Owned() { service_.Free(block_); }

  // Where the API call writes the block's address.
  Block **Receive() { return &block_; }
  // Takes a block that was handed out as untyped data.
  void Adopt(PVOID block) { block_ = static_cast<Block *>(block); }
  const Block *get() const { return block_; }

private:
  const WlanService &service_;
  Block *block_ = nullptr;
};

namespace {

// A name field that the service filled without a terminator has no name
// that could be used exactly.
std::optional<WlanText> TerminatedName(const WCHAR (&field)[WLAN_MAX_NAME_LENGTH]) {
  for (std::size_t length = 0; length < WLAN_MAX_NAME_LENGTH; ++length)
    if (field[length] == 0)
      return WlanText(field, length);
  return std::nullopt;
}

std::string SsidBytes(const DOT11_SSID &ssid) {
  const ULONG length = ssid.uSSIDLength < DOT11_SSID_MAX_LENGTH ? ssid.uSSIDLength
                                                                : DOT11_SSID_MAX_LENGTH;
  return std::string(reinterpret_cast<const char *>(ssid.ucSSID), length);
}

WlanNetwork ToRecord(const WLAN_AVAILABLE_NETWORK &entry) {
  WlanNetwork network;
  network.profileName = TerminatedName(entry.strProfileName);
  network.ssid = SsidBytes(entry.dot11Ssid);
  network.bssType = entry.dot11BssType;
  network.connectable = entry.bNetworkConnectable != FALSE;
  network.flags = entry.dwFlags;
  return network;
}

} // namespace

WlanService::WlanService(const WlanFunctionTable &api) : api_(api) {
  if (api_.WlanOpenHandle)
    api_.WlanOpenHandle(2, nullptr, &negotiatedVersion_, &clientHandle_);
}

WlanService::~WlanService() {
  if (api_.WlanCloseHandle)
    api_.WlanCloseHandle(clientHandle_, nullptr);
}

void WlanService::Free(PVOID block) const {
  if (block && api_.WlanFreeMemory)
    api_.WlanFreeMemory(block);
}

DWORD WlanService::ReadInterfaces(std::vector<WlanInterface> &interfaces) {
  interfaces.clear();
  if (!api_.WlanEnumInterfaces)
    return FENMARK_API_NOT_AVAILABLE;
  // The service may hand out a block even when it fails: it is released
  // all the same.
  Owned<WLAN_INTERFACE_INFO_LIST> list(*this);
  const DWORD result = api_.WlanEnumInterfaces(clientHandle_, nullptr, list.Receive());
  if (result != ERROR_SUCCESS || !list.get())
    return result;
  for (DWORD i = 0; i < list.get()->dwNumberOfItems; ++i) {
    const WLAN_INTERFACE_INFO &entry = list.get()->InterfaceInfo[i];
    interfaces.push_back({entry.InterfaceGuid, entry.isState});
  }
  return ERROR_SUCCESS;
}

DWORD WlanService::ReadNetworks(const GUID &interfaceGuid, WlanNetworks &networks) {
  networks.clear();
  if (!api_.WlanGetAvailableNetworkList)
    return FENMARK_API_NOT_AVAILABLE;
  // Ad hoc profiles are listed even when their network is out of range, so
  // that a profile made by an earlier start is found and reused.
  Owned<WLAN_AVAILABLE_NETWORK_LIST> list(*this);
  const DWORD result = api_.WlanGetAvailableNetworkList(
      clientHandle_, &interfaceGuid, WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES,
      nullptr, list.Receive());
  if (result != ERROR_SUCCESS)
    return result;
  if (!list.get())
    return ERROR_INVALID_DATA;
  for (DWORD i = 0; i < list.get()->dwNumberOfItems; ++i)
    networks.push_back(ToRecord(list.get()->Network[i]));
  return ERROR_SUCCESS;
}

DWORD WlanService::QueryConnection(const GUID &interfaceGuid, WlanConnection &connection) {
  Owned<WLAN_CONNECTION_ATTRIBUTES> data(*this);
  DWORD size = 0;
  const DWORD result = Query(interfaceGuid, wlan_intf_opcode_current_connection, size, data);
  if (result != ERROR_SUCCESS)
    return result;
  if (!data.get() || size < sizeof(WLAN_CONNECTION_ATTRIBUTES))
    return ERROR_INVALID_DATA;
  connection.state = data.get()->isState;
  connection.profileName = TerminatedName(data.get()->strProfileName);
  connection.bssType = data.get()->wlanAssociationAttributes.dot11BssType;
  return ERROR_SUCCESS;
}

DWORD WlanService::QueryAdhocPairs(const GUID &interfaceGuid, WlanAuthCipherPairs &pairs) {
  pairs.clear();
  Owned<WLAN_AUTH_CIPHER_PAIR_LIST> data(*this);
  DWORD size = 0;
  const DWORD result =
      Query(interfaceGuid, wlan_intf_opcode_supported_adhoc_auth_cipher_pairs, size, data);
  if (result != ERROR_SUCCESS)
    return result;
  const std::size_t header = offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList);
  if (!data.get() || size < header)
    return ERROR_INVALID_DATA;
  // Only the pairs that the block really holds are read.
  const std::size_t fits = (size - header) / sizeof(DOT11_AUTH_CIPHER_PAIR);
  const std::size_t count = data.get()->dwNumberOfItems;
  if (count > fits)
    return ERROR_INVALID_DATA;
  // Some declarations of the record give the array one element, others
  // none: the pairs are read from their offset.
  const auto *first = reinterpret_cast<const DOT11_AUTH_CIPHER_PAIR *>(
      reinterpret_cast<const BYTE *>(data.get()) + header);
  pairs.assign(first, first + count);
  return ERROR_SUCCESS;
}

template <typename Block>
DWORD WlanService::Query(const GUID &interfaceGuid, WLAN_INTF_OPCODE opcode, DWORD &size,
                         Owned<Block> &data) {
  if (!api_.WlanQueryInterface)
    return FENMARK_API_NOT_AVAILABLE;
  PVOID block = nullptr;
  const DWORD result = api_.WlanQueryInterface(clientHandle_, &interfaceGuid, opcode, nullptr,
                                               &size, &block, nullptr);
  data.Adopt(block);
  return result;
}

DWORD WlanService::Disconnect(const GUID &interfaceGuid) {
  if (!api_.WlanDisconnect)
    return FENMARK_API_NOT_AVAILABLE;
  return api_.WlanDisconnect(clientHandle_, &interfaceGuid, nullptr);
}

DWORD WlanService::SetProfile(const GUID &interfaceGuid, LPCWSTR profileXml) {
  if (!api_.WlanSetProfile)
    return FENMARK_API_NOT_AVAILABLE;
  DWORD reasonCode = 0;
  return api_.WlanSetProfile(clientHandle_, &interfaceGuid, 0, profileXml, nullptr, FALSE,
                             nullptr, &reasonCode);
}

DWORD WlanService::Connect(const GUID &interfaceGuid, LPCWSTR profileName) {
  if (!api_.WlanConnect)
    return FENMARK_API_NOT_AVAILABLE;
  WLAN_CONNECTION_PARAMETERS parameters{};
  parameters.wlanConnectionMode = wlan_connection_mode_profile;
  parameters.strProfile = profileName;
  parameters.pDot11Ssid = nullptr;
  parameters.pDesiredBssidList = nullptr;
  parameters.dot11BssType = dot11_BSS_type_any;
  parameters.dwFlags = 0;
  return api_.WlanConnect(clientHandle_, &interfaceGuid, &parameters, nullptr);
}

DWORD WlanService::DeleteProfile(const GUID &interfaceGuid, LPCWSTR profileName) {
  if (!api_.WlanDeleteProfile)
    return FENMARK_API_NOT_AVAILABLE;
  return api_.WlanDeleteProfile(clientHandle_, &interfaceGuid, profileName, nullptr);
}
