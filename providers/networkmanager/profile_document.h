// A WLAN profile document, read with a real XML parser into what this
// service can express as a NetworkManager connection.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "win32.h"

namespace wlanapi {

struct WlanProfile {
  std::string name;                // UTF-8
  std::vector<std::uint8_t> ssid;  // from SSID/hex when given, else SSID/name
  bool independent = false;        // connectionType IBSS
  bool automatic = false;          // connectionMode auto
  bool hidden = false;             // SSIDConfig/nonBroadcast
  std::string authentication;      // open, shared, WPAPSK, WPA2PSK
  std::string encryption;          // none, WEP, TKIP, AES
  std::string key;                 // keyMaterial in clear text
};

// The reason a document was refused, for WlanSetProfile's reason code. The
// platform's reason codes are not among the facts this service is built
// from: these values are its own, nonzero whenever a document is refused.
enum ProfileReason : DWORD {
  REASON_NONE = 0,
  REASON_NOT_XML = 1,
  REASON_MISSING_ELEMENT = 2,
  REASON_BAD_VALUE = 3,
  REASON_UNSUPPORTED = 4,
};

struct ProfileParse {
  std::optional<WlanProfile> profile;
  DWORD reason = REASON_NONE;
};

// Reads the document (UTF-8). The profile is refused (no profile, a reason
// set) when it is not well-formed, lacks name, SSIDConfig/SSID or
// connectionType, names an ad hoc network that is not manual, pairs an
// authentication with an encryption the platform does not allow for its
// kind of network, or asks for what this service cannot express: 802.1X or
// protected (encrypted) key material.
ProfileParse ParseProfileDocument(const std::string &document);

} // namespace wlanapi
