#include "adhoc_profile.h"


namespace {

// The network's SSID, the name inside its profile document, and the name the
// service gives that profile from API version 2 on.
const WCHAR ADHOC_NETWORK_NAME[] = TEXT("qevadhoc");
// The service of API version 1 knows the same profile by this name.
const WCHAR VERSION_1_PROFILE_NAME[] = TEXT("qevadhoc-adhoc");

const WCHAR NETWORK_KEY_VARIABLE[] = TEXT("FENMARK_ADHOC_NETWORK_KEY");
const WCHAR SHIPPED_NETWORK_KEY[] = TEXT("80472");
constexpr DWORD NETWORK_KEY_LENGTH = 5;

bool IsPrintableAscii(WCHAR c) { return c >= 0x20 && c <= 0x7E; }

// Element content: the characters that XML reserves become references.
std::basic_string<WCHAR> EscapeXmlText(const std::basic_string<WCHAR> &text) {
  std::basic_string<WCHAR> escaped;
  for (WCHAR c : text) {
    switch (c) {
    case '&':
      escaped += TEXT("&amp;");
      break;
    case '<':
      escaped += TEXT("&lt;");
      break;
    case '>':
      escaped += TEXT("&gt;");
      break;
    case '"':
      escaped += TEXT("&quot;");
      break;
    case '\'':
      escaped += TEXT("&apos;");
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

} // namespace

LPCWSTR AdhocProfileName(DWORD negotiatedVersion) {
  return negotiatedVersion > 1 ? ADHOC_NETWORK_NAME : VERSION_1_PROFILE_NAME;
}

bool IsAdhocNetworkEntry(const WlanNetwork &entry, LPCWSTR adhocName) {
  if (entry.bssType != dot11_BSS_type_independent)
    return false;
  if (!entry.connectable || !entry.HasProfile())
    return false;
  if (!entry.profileName)
    return false;
  return lstrcmpiW(entry.profileName->c_str(), adhocName) == 0;
}

const WlanNetwork *FindConnectedEntry(const WlanNetworks &networks) {
  for (const WlanNetwork &entry : networks)
    if (entry.connectable && entry.HasProfile() && entry.Connected())
      return &entry;
  return nullptr;
}

// An administrator changes the key without a rebuild through the environment.
// Anything but a usable 40-bit WEP key in text form would only make the
// service reject the profile, so the shipped key stands in for it.
std::basic_string<WCHAR> AdhocNetworkKey() {
  WCHAR value[NETWORK_KEY_LENGTH + 1];
  DWORD length =
      GetEnvironmentVariableW(NETWORK_KEY_VARIABLE, value, NETWORK_KEY_LENGTH + 1);
  if (length != NETWORK_KEY_LENGTH)
    return SHIPPED_NETWORK_KEY;
  for (DWORD i = 0; i < length; ++i)
    if (!IsPrintableAscii(value[i]))
      return SHIPPED_NETWORK_KEY;
  return std::basic_string<WCHAR>(value, length);
}

// One line feed after the declaration and no other whitespace: the service
// gets exactly this text, and its length is fixed for a five-character key.
std::basic_string<WCHAR> AdhocProfileDocument() {
  std::basic_string<WCHAR> document =
      TEXT("<?xml version=\"1.0\"?>\n")
      TEXT("<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">");
  document += TEXT("<name>");
  document += ADHOC_NETWORK_NAME;
  document += TEXT("</name><SSIDConfig><SSID><name>");
  document += ADHOC_NETWORK_NAME;
  document += TEXT("</name></SSID><nonBroadcast>false</nonBroadcast></SSIDConfig>")
      TEXT("<connectionType>IBSS</connectionType>")
      TEXT("<connectionMode>manual</connectionMode>")
      TEXT("<MSM><security><authEncryption>")
      TEXT("<authentication>open</authentication>")
      TEXT("<encryption>WEP</encryption>")
      TEXT("<useOneX>false</useOneX>")
      TEXT("</authEncryption><sharedKey>")
      TEXT("<keyType>networkKey</keyType>")
      TEXT("<protected>false</protected>")
      TEXT("<keyMaterial>");
  document += EscapeXmlText(AdhocNetworkKey());
  document += TEXT("</keyMaterial></sharedKey></security></MSM></WLANProfile>");
  return document;
}
