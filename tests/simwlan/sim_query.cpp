// WlanQueryInterface in the simulated service: the interface's state, the
// connection it is on or joining, and the driver's ad hoc pairs. Every answer
// is a block of the ledger, released with WlanFreeMemory.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "sim_service.h"
#include "sim_text.h"

namespace simwlan {

using nlohmann::json;

namespace {

// Null stands for an opcode that the service does not answer; the log entry then carries the
// number alone. The three names match the three cases that AnswerQuery fills in, so a new case
// there needs a name here too.
const char *OpcodeName(WLAN_INTF_OPCODE opcode) {
  switch (opcode) {
  case wlan_intf_opcode_interface_state:
    return "interface_state";
  case wlan_intf_opcode_current_connection:
    return "current_connection";
  case wlan_intf_opcode_supported_adhoc_auth_cipher_pairs:
    return "supported_adhoc_auth_cipher_pairs";
  default:
    return nullptr;
  }
}

// The opcodes that the platform defines (the sim answers three of them).
bool KnownOpcode(WLAN_INTF_OPCODE opcode) {
  // A range test on the enumeration values, both ends included. What lies outside is refused with
  // 87 by QueryInterface, while a platform opcode that is not simulated passes and gets 50 from
  // AnswerQuery.
  return opcode >= wlan_intf_opcode_autoconf_enabled &&
         opcode <= wlan_intf_opcode_current_operation_mode;
}

// Copies at most 32 bytes and sets the length to what was copied. The cut matters for a profile
// name that stands in for an SSID, since it may be longer: 40 bytes give uSSIDLength 32.
void FillSsid(DOT11_SSID &field, const std::string &ssid) {
  std::size_t n = std::min<std::size_t>(ssid.size(), DOT11_SSID_MAX_LENGTH);
  field.uSSIDLength = static_cast<ULONG>(n);
  std::memcpy(field.ucSSID, ssid.data(), n);
}

// The profile that the interface is on or joining, as far as the store
// knows it; a scenario may name a profile that it does not store.
Profile ConnectionProfile(const Interface &itf) {
  for (const Profile &p : itf.profiles)
    if (p.name == itf.connectedProfile)
      return p;
  // No stored profile has that name, so the SSID is taken to equal it and the BSS type is read off
  // the state. The other members keep the defaults of Profile.
  Profile p;
  p.name = p.ssid = itf.connectedProfile;
  if (itf.state == wlan_interface_state_ad_hoc_network_formed)
    p.bssType = dot11_BSS_type_independent;
  return p;
}

} // namespace

// The request is logged before it is judged, so a refused call leaves a full entry too. The
// refusals have a fixed order: null handle or bad arguments, unknown handle, unknown interface,
// injected failure, and last what AnswerQuery finds.
DWORD Service::QueryInterface(HANDLE clientHandle, const GUID *interfaceGuid,
                              WLAN_INTF_OPCODE opcode, PVOID reserved, PDWORD dataSize,
                              PVOID *data, PWLAN_OPCODE_VALUE_TYPE valueType) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanQueryInterface");
  entry["opcode"] = static_cast<DWORD>(opcode);
  if (const char *name = OpcodeName(opcode))
    entry["opcodeName"] = name;
  entry["reservedNull"] = reserved == nullptr;
  entry["dataSizeNull"] = dataSize == nullptr;
  entry["dataNull"] = data == nullptr;
  entry["valueTypeNull"] = valueType == nullptr;
  int index = NoteInterface(interfaceGuid, entry);
  // CheckHandle gives 87 for a null handle, which ranks with the bad arguments; an unknown handle
  // is reported after those. A closed handle together with a null data pointer therefore gives 87,
  // not 6.
  DWORD check = CheckHandle(clientHandle, entry);
  if (check == ERROR_INVALID_PARAMETER || !interfaceGuid || reserved || !dataSize || !data ||
      !KnownOpcode(opcode))
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  if (index < 0) // unknown interface: 87, as for the other calls (our choice)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  Interface &itf = state_.interfaces[static_cast<std::size_t>(index)];
  Observe(itf);
  if (auto error = InjectedFailure("WlanQueryInterface", index))
    return Finish(entry, *error); // no block handed out
  DWORD bytes = 0;
  PVOID block = nullptr;
  // The answer goes to locals first, so the caller's dataSize and data keep their former values
  // when the query fails.
  DWORD result = AnswerQuery(itf, index, opcode, bytes, block, entry);
  if (result != ERROR_SUCCESS)
    return Finish(entry, result);
  *dataSize = bytes;
  *data = block;
  // The one optional out parameter: a null is logged and accepted.
  if (valueType)
    *valueType = wlan_opcode_value_type_query_only;
  entry["dataSize"] = bytes;
  return Finish(entry, ERROR_SUCCESS);
}

// Fills one block for the opcode and notes it in the entry. The error returns come before HandOut,
// so a failure leaves no block in the ledger that the caller never hears of.
DWORD Service::AnswerQuery(const Interface &itf, int index, WLAN_INTF_OPCODE opcode,
                           DWORD &bytes, PVOID &block, json &entry) {
  // Logged below as blockId. FreeMemory logs a member of the same name, which lets a reader of the
  // log pair a block with its release.
  std::uint64_t id = 0;
  switch (opcode) {
  case wlan_intf_opcode_interface_state: {
    bytes = sizeof(WLAN_INTERFACE_STATE);
    auto *state = static_cast<WLAN_INTERFACE_STATE *>(blocks_.HandOut(bytes, "interfaceState", id));
    *state = itf.state;
    block = state;
    entry["state"] = InterfaceStateName(itf.state);
    break;
  }
  case wlan_intf_opcode_current_connection: {
    // An interface that is still joining passes this test and gets a block, whose isState tells
    // the caller that the connection does not stand yet.
    if (itf.connectedProfile.empty() || itf.state == wlan_interface_state_disconnected ||
        itf.state == wlan_interface_state_not_ready)
      return ERROR_INVALID_STATE;
    Profile profile = ConnectionProfile(itf);
    bytes = sizeof(WLAN_CONNECTION_ATTRIBUTES);
    auto *attributes = static_cast<PWLAN_CONNECTION_ATTRIBUTES>(
        blocks_.HandOut(bytes, "connectionAttributes", id));
    attributes->isState = itf.state;
    attributes->wlanConnectionMode = wlan_connection_mode_profile;
    CopyToField(profile.name, attributes->strProfileName, WLAN_MAX_NAME_LENGTH);
    WLAN_ASSOCIATION_ATTRIBUTES &association = attributes->wlanAssociationAttributes;
    FillSsid(association.dot11Ssid, profile.ssid);
    association.dot11BssType = profile.bssType;
    association.dot11PhyType = dot11_phy_type_unknown;
    if (itf.IsOn()) {
      // A made-up, locally administered BSSID per interface, and a rate of
      // 54 Mbit/s (in kbit/s): the sim's own numbers.
      const BYTE bssid[6] = {0x02, 0x51, 0x57, 0x00, 0x00, static_cast<BYTE>(index + 1)};
      std::memcpy(association.dot11Bssid, bssid, sizeof bssid);
      // SSID and BSS type must both match. Without such a network the quality is 0; a signal of
      // 130 is capped to 100.
      const Network *network = itf.FindNetwork(profile.ssid, profile.bssType);
      association.wlanSignalQuality = network ? std::min<std::uint32_t>(network->signal, 100) : 0;
      association.ulRxRate = association.ulTxRate = 54000;
    }
    WLAN_SECURITY_ATTRIBUTES &security = attributes->wlanSecurityAttributes;
    security.bSecurityEnabled = profile.security ? TRUE : FALSE;
    security.bOneXEnabled = FALSE;
    security.dot11AuthAlgorithm = profile.auth;
    security.dot11CipherAlgorithm = profile.cipher;
    block = attributes;
    entry["state"] = InterfaceStateName(itf.state);
    entry["profileName"] = profile.name;
    break;
  }
  case wlan_intf_opcode_supported_adhoc_auth_cipher_pairs: {
    std::size_t count = itf.adhocPairs.size();
    // The platform type declares the array with one element, so the size is built from the array's
    // offset and leaves room for at least one pair. No pairs and one pair both give 4 + 8 = 12
    // bytes, two give 20.
    bytes = static_cast<DWORD>(offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList) +
                               std::max<std::size_t>(count, 1) * sizeof(DOT11_AUTH_CIPHER_PAIR));
    auto *list = static_cast<PWLAN_AUTH_CIPHER_PAIR_LIST>(
        blocks_.HandOut(bytes, "authCipherPairList", id));
    list->dwNumberOfItems = static_cast<DWORD>(count);
    if (count)
      std::memcpy(list->pAuthCipherPairList, itf.adhocPairs.data(),
                  count * sizeof(DOT11_AUTH_CIPHER_PAIR));
    block = list;
    entry["items"] = count;
    break;
  }
  default:
    // The platform's other opcodes are not simulated: 50 (the sim's own).
    return ERROR_NOT_SUPPORTED;
  }
  entry["blockId"] = id;
  return ERROR_SUCCESS;
}

} // namespace simwlan
