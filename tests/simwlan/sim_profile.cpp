// What a profile must hold follows the platform facts (root and namespace,
// name, SSIDConfig/SSID, connectionType, connectionMode for IBSS, the
// authentication/encryption pairs, the WEP key rules). Where the facts stop,
// the rules below are our reading and are marked as such.
#include "sim_profile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <pugixml.hpp>

#include "sim_text.h"

namespace simwlan {
namespace {

// Starts from a fresh ProfileCheck, so whatever CheckProfileDocument had parsed before the fault
// is not returned with it.
ProfileCheck Fail(ProfileReason reason, std::string why) {
  ProfileCheck check;
  check.reason = reason;
  check.why = std::move(why);
  return check;
}

// Element text with surrounding whitespace removed.
std::string Text(const pugi::xml_node &node) {
  // A null node gives an empty string here, so callers can pass a child that may be missing and
  // test the text alone.
  std::string s = node.child_value();
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// True for an empty string too, so callers test the length beside it.
bool IsHex(const std::string &s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

bool IsBoolText(const std::string &s) { return s == "true" || s == "false"; }

// Needs input that IsHex accepts, as std::stoi throws on a pair that starts with no hex digit. Two
// digits give one byte, so "0aff" becomes 0x0A 0xFF; an odd last digit would be dropped, which the
// caller's even-length test rules out.
std::string HexToBytes(const std::string &hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

constexpr std::array<const char *, 6> kAuthentications{"open",  "shared", "WPA",
                                                       "WPAPSK", "WPA2",  "WPA2PSK"};
constexpr std::array<const char *, 4> kEncryptions{"none", "WEP", "TKIP", "AES"};

bool OneOf(const std::string &value, const auto &names) {
  return std::any_of(std::begin(names), std::end(names),
                     [&](const char *n) { return value == n; });
}

// Expects names already found in the two tables above: the last line takes whatever is neither
// open nor shared for a WPA kind.
bool PairAllowed(bool ibss, const std::string &auth, const std::string &enc) {
  if (ibss) // the facts: open/none, open/WEP, WPA2PSK/AES for an ad hoc network
    return (auth == "open" && (enc == "none" || enc == "WEP")) ||
           (auth == "WPA2PSK" && enc == "AES");
  // Infrastructure pairs (our reading; the facts list only the ad hoc ones):
  // open with none or WEP, shared with WEP, the WPA kinds with TKIP or AES.
  if (auth == "open")
    return enc == "none" || enc == "WEP";
  if (auth == "shared")
    return enc == "WEP";
  return enc == "TKIP" || enc == "AES";
}

// An unlisted name would come out as open; CheckProfileDocument calls this only after OneOf has
// accepted the name.
DOT11_AUTH_ALGORITHM AuthOf(const std::string &auth) {
  if (auth == "shared")
    return DOT11_AUTH_ALGO_80211_SHARED_KEY;
  if (auth == "WPA")
    return DOT11_AUTH_ALGO_WPA;
  if (auth == "WPAPSK")
    return DOT11_AUTH_ALGO_WPA_PSK;
  if (auth == "WPA2")
    return DOT11_AUTH_ALGO_RSNA;
  if (auth == "WPA2PSK")
    return DOT11_AUTH_ALGO_RSNA_PSK;
  return DOT11_AUTH_ALGO_80211_OPEN;
}

// A clear WEP key says which WEP it is: 5 characters or 10 hex digits are
// 40 bits, 13 or 26 are 104; a protected key hides its length.
DOT11_CIPHER_ALGORITHM CipherOf(const std::string &enc, const pugi::xml_node &security) {
  if (enc == "TKIP")
    return DOT11_CIPHER_ALGO_TKIP;
  if (enc == "AES")
    return DOT11_CIPHER_ALGO_CCMP;
  if (enc != "WEP")
    return DOT11_CIPHER_ALGO_NONE;
  pugi::xml_node key = security.child("sharedKey");
  // Anything but a clear key keeps the generic WEP value, which SupportsAdhoc then matches against
  // a driver's WEP of any length.
  if (Text(key.child("protected")) != "false")
    return DOT11_CIPHER_ALGO_WEP;
  std::size_t n = ToUtf16(Text(key.child("keyMaterial"))).size();
  if (n == 5 || n == 10)
    return DOT11_CIPHER_ALGO_WEP40;
  if (n == 13 || n == 26)
    return DOT11_CIPHER_ALGO_WEP104;
  return DOT11_CIPHER_ALGO_WEP;
}

// Returns a default ProfileCheck when the key passes; the caller then reads only its reason and
// keeps its own profile. WEP encryption or a PSK authentication requires a key, so open/none, WPA
// and WPA2 skip the tests below.
ProfileCheck CheckSharedKey(const pugi::xml_node &security, const std::string &auth,
                            const std::string &enc) {
  bool wep = enc == "WEP";
  bool psk = auth == "WPAPSK" || auth == "WPA2PSK";
  if (!wep && !psk)
    return {};
  pugi::xml_node key = security.child("sharedKey");
  if (!key)
    return Fail(kProfileKeyMissing, "sharedKey missing for " + auth + "/" + enc);
  std::string keyType = Text(key.child("keyType"));
  std::string isProtected = Text(key.child("protected"));
  std::string material = Text(key.child("keyMaterial"));
  if (!key.child("protected") || !IsBoolText(isProtected))
    return Fail(kProfileBadKeyProtected, "sharedKey/protected must be true or false");
  if (material.empty())
    return Fail(kProfileBadKeyMaterial, "sharedKey/keyMaterial missing or empty");
  if (wep) {
    if (keyType != "networkKey")
      return Fail(kProfileBadKeyType, "a WEP key has keyType networkKey");
    if (isProtected == "true")
      return {}; // an encrypted blob: not checked further
    // Ten or 26 units count only as hex: "0123456789" passes and "hello12345" fails, while "hello"
    // passes as five characters.
    std::size_t n = ToUtf16(material).size();
    bool ok = n == 5 || n == 13 || ((n == 10 || n == 26) && IsHex(material));
    if (!ok)
      return Fail(kProfileBadKeyMaterial,
                  "a WEP key is 5 or 13 characters, or 10 or 26 hex digits");
    return {};
  }
  // PSK (our reading, from 802.11i): a pass phrase of 8 to 63 characters or a
  // key of 64 hex digits.
  if (keyType == "passPhrase") {
    // The length rule applies to clear text alone, since the length of a protected value says
    // nothing of the pass phrase.
    std::size_t n = ToUtf16(material).size();
    if (isProtected == "false" && (n < 8 || n > 63))
      return Fail(kProfileBadKeyMaterial, "a pass phrase has 8 to 63 characters");
    return {};
  }
  if (keyType == "networkKey") {
    if (isProtected == "false" && (material.size() != 64 || !IsHex(material)))
      return Fail(kProfileBadKeyMaterial, "a PSK network key is 64 hex digits");
    return {};
  }
  return Fail(kProfileBadKeyType, "keyType must be networkKey or passPhrase");
}

} // namespace

// Works from the outside in and stops at the first fault, so a document with several faults
// reports the earliest check that fails. The order matters: later steps rely on earlier ones, as
// HexToBytes does on the digit test and AuthOf on the name test. On success the default reason
// stands and the profile is complete.
ProfileCheck CheckProfileDocument(const std::string &xml) {
  pugi::xml_document doc;
  pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration,
                      pugi::encoding_utf8);
  if (!parsed)
    return Fail(kProfileMalformedXml, std::string("XML: ") + parsed.description() +
                                          " at offset " + std::to_string(parsed.offset));
  // pugixml accepts several top-level elements, so they are counted here. parse_declaration also
  // makes the XML declaration a child of the document, hence the test for element nodes: a
  // declaration and one root give 1.
  int roots = 0;
  for (pugi::xml_node n : doc.children())
    if (n.type() == pugi::node_element)
      ++roots;
  if (roots != 1)
    return Fail(kProfileMalformedXml, "the document needs exactly one root element");

  pugi::xml_node root = doc.document_element();
  // pugixml does not resolve namespaces, so a prefixed root name fails here; a missing xmlns reads
  // as an empty string and fails the next test.
  if (std::strcmp(root.name(), "WLANProfile") != 0)
    return Fail(kProfileBadRoot, std::string("root element is ") + root.name());
  if (std::strcmp(root.attribute("xmlns").value(), kProfileNamespaceV1) != 0)
    return Fail(kProfileBadRoot, "WLANProfile is not in the v1 profile namespace");

  ProfileCheck check;
  Profile &profile = check.profile;
  profile.xml = xml;

  pugi::xml_node name = root.child("name");
  profile.name = Text(name);
  if (!name || profile.name.empty())
    return Fail(kProfileBadName, "name missing or empty");
  // WLAN_MAX_NAME_LENGTH leaves room for the terminating null: 255 units pass, 256 fail.
  if (ToUtf16(profile.name).size() >= WLAN_MAX_NAME_LENGTH)
    return Fail(kProfileBadName, "name longer than 255 UTF-16 units");

  // Asking a null node for a child gives a null node, so one test covers a missing SSIDConfig and
  // a missing SSID.
  pugi::xml_node ssid = root.child("SSIDConfig").child("SSID");
  if (!ssid)
    return Fail(kProfileBadSsid, "SSIDConfig/SSID missing");
  // With both, hex names the SSID exactly; name is its text form.
  if (pugi::xml_node hex = ssid.child("hex")) {
    std::string digits = Text(hex);
    // Sixty-four digits are 32 bytes. A bad hex element fails the document even when a name stands
    // beside it.
    if (digits.empty() || digits.size() % 2 != 0 || digits.size() > 64 || !IsHex(digits))
      return Fail(kProfileBadSsid, "SSID/hex must be 1 to 32 bytes in hex");
    profile.ssid = HexToBytes(digits);
  } else if (pugi::xml_node text = ssid.child("name")) {
    // Not trimmed through Text, as blanks at the ends belong to the SSID. The limit counts UTF-8
    // bytes: 11 characters of three bytes make 33 and fail.
    profile.ssid = text.child_value();
    if (profile.ssid.empty() || profile.ssid.size() > DOT11_SSID_MAX_LENGTH)
      return Fail(kProfileBadSsid, "SSID/name must be 1 to 32 bytes");
  } else {
    return Fail(kProfileBadSsid, "SSID has neither name nor hex");
  }

  std::string type = Text(root.child("connectionType"));
  if (type == "ESS")
    profile.bssType = dot11_BSS_type_infrastructure;
  else if (type == "IBSS")
    profile.bssType = dot11_BSS_type_independent;
  else
    return Fail(kProfileBadConnectionType, "connectionType must be ESS or IBSS");
  bool ibss = profile.bssType == dot11_BSS_type_independent;

  // connectionMode: auto when absent (our reading); IBSS must say manual.
  pugi::xml_node modeNode = root.child("connectionMode");
  // Only an absent element means auto; an empty one reads as an empty string and is refused.
  std::string mode = modeNode ? Text(modeNode) : "auto";
  if (mode != "auto" && mode != "manual")
    return Fail(kProfileBadConnectionMode, "connectionMode must be auto or manual");
  if (ibss && mode != "manual")
    return Fail(kProfileBadConnectionMode, "an IBSS profile needs connectionMode manual");

  pugi::xml_node security = root.child("MSM").child("security");
  pugi::xml_node authEnc = security.child("authEncryption");
  if (!authEnc || !authEnc.child("authentication") || !authEnc.child("encryption"))
    return Fail(kProfileSecurityMissing,
                "MSM/security/authEncryption with authentication and encryption missing");
  std::string auth = Text(authEnc.child("authentication"));
  std::string enc = Text(authEnc.child("encryption"));
  if (!OneOf(auth, kAuthentications) || !OneOf(enc, kEncryptions))
    return Fail(kProfileBadAuthCipher, "unknown authentication or encryption: " + auth + "/" + enc);
  if (!PairAllowed(ibss, auth, enc))
    return Fail(kProfileBadAuthCipher, auth + "/" + enc + " not allowed for " +
                                           (ibss ? "an ad hoc" : "an infrastructure") +
                                           " network");
  if (pugi::xml_node oneX = authEnc.child("useOneX"); oneX && !IsBoolText(Text(oneX)))
    return Fail(kProfileBadOneX, "useOneX must be true or false");

  ProfileCheck key = CheckSharedKey(security, auth, enc);
  if (key.reason != kProfileOk)
    return key;

  // WEP counts as security too; false is left to open/none, the one pair without encryption that
  // PairAllowed accepts.
  profile.security = enc != "none";
  profile.auth = AuthOf(auth);
  profile.cipher = CipherOf(enc, security);
  return check;
}

} // namespace simwlan
