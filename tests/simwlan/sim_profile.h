// Validation of WLAN profile documents handed to WlanSetProfile.
#pragma once

#include <cstdint>
#include <string>

#include "sim_model.h"

namespace simwlan {

// Reason codes that the simulated WlanSetProfile writes with 1206. The
// platform's own reason-code numbers are not among the facts we build from
// (and the library never examines the code), so these numbers are the
// simulated service's own; tests may rely on them only as the sim's.
enum ProfileReason : std::uint32_t {
  kProfileOk = 0,
  kProfileMalformedXml = 0x00510001,   // not well-formed XML, or not one root
  kProfileBadRoot = 0x00510002,        // root is not WLANProfile in the v1 namespace
  kProfileBadName = 0x00510003,        // name missing, empty or over 255 units
  kProfileBadSsid = 0x00510004,        // SSIDConfig/SSID with name or hex missing or bad
  kProfileBadConnectionType = 0x00510005, // connectionType not ESS or IBSS
  kProfileBadConnectionMode = 0x00510006, // not auto/manual; IBSS not manual
  kProfileSecurityMissing = 0x00510007,   // MSM/security/authEncryption incomplete
  kProfileBadAuthCipher = 0x00510008,  // unknown value or a pair not allowed
  kProfileBadOneX = 0x00510009,        // useOneX not true/false
  kProfileKeyMissing = 0x0051000A,     // WEP or PSK without sharedKey
  kProfileBadKeyType = 0x0051000B,     // keyType wrong for the encryption
  kProfileBadKeyProtected = 0x0051000C, // protected not true/false
  kProfileBadKeyMaterial = 0x0051000D, // key length or characters wrong
};

inline constexpr const char *kProfileNamespaceV1 =
    "http://www.microsoft.com/networking/WLAN/profile/v1";

struct ProfileCheck {
  ProfileReason reason = kProfileOk; // kProfileOk: valid
  std::string why;                   // a readable explanation when invalid
  Profile profile;                   // name, ssid, bssType, security, xml
};

// Parses and checks a profile document (UTF-8).
ProfileCheck CheckProfileDocument(const std::string &xml);

} // namespace simwlan
