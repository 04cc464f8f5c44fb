// Available-network entries as the service's owner hands them to the
// library's decisions.
#pragma once

#include <optional>
#include <string>

#include "win32.h"
#include "wlan_records.h"

inline WlanNetwork MakeEntry(const std::u16string &profileName, DOT11_BSS_TYPE bssType,
                             bool connectable, DWORD flags) {
  WlanNetwork entry;
  entry.profileName = WlanText(profileName.begin(), profileName.end());
  entry.bssType = bssType;
  entry.connectable = connectable;
  entry.flags = flags;
  return entry;
}

// An entry whose name filled its field without a terminator.
inline WlanNetwork Unterminated(WlanNetwork entry) {
  entry.profileName = std::nullopt;
  return entry;
}
