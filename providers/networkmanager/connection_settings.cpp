/*
 * Builds the nested settings map for a profile and supplies two of its inputs, the owner name and
 * a fresh UUID. SettingsForProfile fills the connection and wireless sections, lets AddSecurity
 * add its own section when there is encryption, and marks the result as created here. The helpers
 * throw rather than return an unusable value.
 */
#include "connection_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "saved_connections.h"

namespace wlanapi {

namespace {

void AddSecurity(const WlanProfile &profile, ConnectionSettings &settings) {
  // Returns before operator[] can create the section, so an open network has no security settings
  // at all.
  if (profile.encryption == "none")
    return;
  PropertyMap &security = settings["802-11-wireless-security"];
  if (profile.encryption == "WEP") {
    // With a WEP key, "none" means static keys without key management, not an open network.
    security["key-mgmt"] = std::string("none");
    security["auth-alg"] = std::string(profile.authentication == "shared" ? "shared" : "open");
    security["wep-key0"] = profile.key;
    // 1: the key as given, 5 or 13 characters or 10 or 26 hex digits.
    security["wep-key-type"] = std::uint32_t{1};
    // Index 0 selects wep-key0, the one key set above.
    security["wep-tx-keyidx"] = std::uint32_t{0};
    return;
  }
  // Everything else is a pre-shared key network. WPA2PSK with AES gives proto rsn and ccmp for
  // both ciphers; any other authentication gives wpa, any other encryption tkip.
  security["key-mgmt"] = std::string("wpa-psk");
  security["psk"] = profile.key;
  const bool rsn = profile.authentication == "WPA2PSK";
  const std::string cipher = profile.encryption == "AES" ? "ccmp" : "tkip";
  security["proto"] = std::vector<std::string>{rsn ? "rsn" : "wpa"};
  security["pairwise"] = std::vector<std::string>{cipher};
  security["group"] = std::vector<std::string>{cipher};
}

} // namespace

ConnectionSettings SettingsForProfile(const WlanProfile &profile, const std::string &interfaceName,
                                      const std::string &uuid, const std::string &owner) {
  ConnectionSettings settings;
  PropertyMap &connection = settings["connection"];
  connection["id"] = profile.name;
  connection["uuid"] = uuid;
  connection["type"] = std::string("802-11-wireless");
  connection["autoconnect"] = profile.automatic;
  if (!interfaceName.empty())
    connection["interface-name"] = interfaceName;
  // One entry makes this the single-user case of ModifyPermission. Without an owner the key is
  // left out, which opens the connection to all users.
  if (!owner.empty())
    connection["permissions"] = std::vector<std::string>{"user:" + owner + ":"};

  PropertyMap &wireless = settings["802-11-wireless"];
  wireless["ssid"] = profile.ssid;
  wireless["mode"] = std::string(profile.independent ? "adhoc" : "infrastructure");
  wireless["hidden"] = profile.hidden;
  if (profile.independent) {
    // The channel NetworkManager would pick by itself for our SSID (from
    // its hash), named so that a saved connection does not depend on that
    // rule and the scan that precedes forming the network covers 2.4 GHz
    // only.
    wireless["band"] = std::string(ADHOC_BAND);
    wireless["channel"] = ADHOC_CHANNEL;
  }

  AddSecurity(profile, settings);
  if (profile.independent)
    settings["ipv4"]["method"] = std::string("link-local");

  settings["user"]["data"] = std::map<std::string, std::string>{{CREATED_HERE_KEY, "1"}};
  return settings;
}

std::string CallerOwner() {
  const uid_t uid = geteuid();
  if (uid == 0)
    return "";
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd *found = nullptr;
  // getpwuid_r returns 0 with a null result when the uid has no entry, so both are tested.
  // Returning an empty name instead would make the connection one for all users.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    throw std::runtime_error("the caller has no user name");
  // pw_name points into buffer; the returned std::string copies it before the buffer is freed.
  return found->pw_name;
}

std::string NewConnectionUuid() {
  std::ifstream source("/proc/sys/kernel/random/uuid");
  std::string uuid;
  // getline drops the newline, leaving 32 hex digits and 4 hyphens: 36 characters.
  if (!std::getline(source, uuid) || uuid.size() != 36)
    throw std::runtime_error("no UUID from the kernel");
  return uuid;
}

} // namespace wlanapi
