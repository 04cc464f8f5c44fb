/*
 * Turns an XML document into either a filled WlanProfile or a reason for refusing it.
 * ParseProfileDocument checks the required elements, then the SSID, type and mode, and moves the
 * partly filled profile into ReadSecurity, which adds the security fields and returns the result.
 * The first check that fails decides the reason, so the order of the checks is part of the
 * behaviour. No state is shared between calls.
 */
#include "profile_document.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include <pugixml.hpp>

namespace wlanapi {

namespace {

// The schema's namespace is checked by element names alone: a document
// with a prefix or another namespace is read the same way (this service's
// own leniency).
std::string Text(const pugi::xml_node &node, const char *path) {
  // A missing node or path yields an empty string, so callers cannot tell an absent element from
  // an empty one. The text is not trimmed, and the comparisons below are exact.
  return node.first_element_by_path(path).text().as_string();
}

std::optional<std::vector<std::uint8_t>> HexBytes(const std::string &hex) {
  // Two digits make one byte, so the limit is twice the SSID's: "4142" gives the bytes 0x41 and
  // 0x42.
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 2 * DOT11_SSID_MAX_LENGTH)
    return std::nullopt;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // Checked before std::stoi, which would throw on a pair such as "zz" and accept a sign or a
    // leading space, as in "+5".
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// A non-empty hex element wins outright: when it is malformed the SSID is refused, even if a
// usable name stands beside it. The length limit for a name counts UTF-8 bytes, not characters.
std::optional<std::vector<std::uint8_t>> SsidOf(const pugi::xml_node &ssid) {
  const std::string hex = Text(ssid, "hex");
  if (!hex.empty())
    return HexBytes(hex);
  const std::string name = Text(ssid, "name");
  if (name.empty() || name.size() > DOT11_SSID_MAX_LENGTH)
    return std::nullopt;
  return std::vector<std::uint8_t>(name.begin(), name.end());
}

// Matches the pair exactly, case included. Shared-key WEP, WPAPSK and TKIP appear only in the
// infrastructure table, so an ad hoc profile that asks for them is refused.
bool IsAllowedPair(bool independent, const std::string &authentication,
                   const std::string &encryption) {
  using Pair = std::array<std::string_view, 2>;
  static constexpr std::array ADHOC{Pair{"open", "none"}, Pair{"open", "WEP"},
                                     Pair{"WPA2PSK", "AES"}};
  static constexpr std::array INFRASTRUCTURE{
      Pair{"open", "none"},   Pair{"open", "WEP"},    Pair{"shared", "WEP"},
      Pair{"WPAPSK", "TKIP"}, Pair{"WPAPSK", "AES"},  Pair{"WPA2PSK", "TKIP"},
      Pair{"WPA2PSK", "AES"}};
  const Pair wanted{authentication, encryption};
  if (independent)
    return std::find(ADHOC.begin(), ADHOC.end(), wanted) != ADHOC.end();
  return std::find(INFRASTRUCTURE.begin(), INFRASTRUCTURE.end(), wanted) !=
         INFRASTRUCTURE.end();
}

// True for an empty string as well; both callers fix the length first.
bool IsHex(const std::string &text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// What NetworkManager accepts as the key it is given (wep-key-type 1): 5 or
// 13 ASCII characters, or 10 or 26 hex digits.
bool IsWepKey(const std::string &key) {
  if (key.size() == 5 || key.size() == 13)
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return (key.size() == 10 || key.size() == 26) && IsHex(key);
}

// A passphrase of 8 to 63 bytes, or the key itself as 64 hex digits.
bool IsPsk(const std::string &key) {
  if (key.size() == 64)
    return IsHex(key);
  return key.size() >= 8 && key.size() <= 63;
}

ProfileParse Refuse(DWORD reason) { return ProfileParse{std::nullopt, reason}; }

ProfileParse ReadSecurity(const pugi::xml_node &security, WlanProfile profile) {
  // No security element: an open network.
  profile.authentication = "open";
  profile.encryption = "none";
  if (security) {
    profile.authentication = Text(security, "authEncryption/authentication");
    profile.encryption = Text(security, "authEncryption/encryption");
    // Comes before the pair check so that an 802.1X profile is refused as unsupported: its
    // authentication may be missing from the tables, which would otherwise report a bad value.
    if (Text(security, "authEncryption/useOneX") == "true")
      return Refuse(REASON_UNSUPPORTED);
  }
  if (!IsAllowedPair(profile.independent, profile.authentication, profile.encryption))
    return Refuse(REASON_BAD_VALUE);
  // An open network is complete here; a sharedKey element, if there is one, is not read and the
  // key stays empty.
  if (profile.encryption == "none")
    return ProfileParse{std::move(profile), REASON_NONE};

  const pugi::xml_node shared = security.child("sharedKey");
  if (!shared)
    return Refuse(REASON_MISSING_ELEMENT);
  // Encrypted key material must be turned away before the length checks, which would judge its
  // text as if it were the key.
  if (Text(shared, "protected") == "true")
    return Refuse(REASON_UNSUPPORTED);
  profile.key = Text(shared, "keyMaterial");
  const bool wep = profile.encryption == "WEP";
  if (wep ? !IsWepKey(profile.key) : !IsPsk(profile.key))
    return Refuse(REASON_BAD_VALUE);
  return ProfileParse{std::move(profile), REASON_NONE};
}

} // namespace

ProfileParse ParseProfileDocument(const std::string &document) {
  pugi::xml_document xml;
  if (!xml.load_buffer(document.data(), document.size(), pugi::parse_default,
                       pugi::encoding_utf8))
    return Refuse(REASON_NOT_XML);
  const pugi::xml_node root = xml.child("WLANProfile");
  const pugi::xml_node ssid = root.first_element_by_path("SSIDConfig/SSID");
  const std::string type = Text(root, "connectionType");
  // One test is enough for all three because pugixml lets lookups run on a null node: without the
  // root, the SSID node and the type come out empty too.
  if (!root || !ssid || type.empty())
    return Refuse(REASON_MISSING_ELEMENT);

  WlanProfile profile;
  profile.name = Text(root, "name");
  if (profile.name.empty())
    return Refuse(REASON_MISSING_ELEMENT);
  std::optional<std::vector<std::uint8_t>> bytes = SsidOf(ssid);
  if (!bytes || (type != "ESS" && type != "IBSS"))
    return Refuse(REASON_BAD_VALUE);
  profile.ssid = std::move(*bytes);
  profile.independent = type == "IBSS";
  const std::string mode = Text(root, "connectionMode");
  profile.automatic = mode == "auto";
  // An ad hoc profile needs an explicit "manual", so a missing mode is refused. For
  // infrastructure, a value other than "auto", or none, just means not automatic.
  if (profile.independent && mode != "manual")
    return Refuse(REASON_BAD_VALUE);
  profile.hidden = Text(root, "SSIDConfig/nonBroadcast") == "true";
  return ReadSecurity(root.first_element_by_path("MSM/security"), std::move(profile));
}

} // namespace wlanapi
