// What the start and the stop read of the service, as values made by hand
// for the tables of their planners: no service, no bus, no process of its
// own.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adhoc_scan.h"
#include "wlan_records.h"

namespace fenmark::test {

// The interface numbered `n` (its GUID's first field).
inline WlanInterface Itf(int n, WLAN_INTERFACE_STATE state) {
  WlanInterface itf;
  itf.guid.Data1 = static_cast<decltype(itf.guid.Data1)>(n);
  itf.state = state;
  return itf;
}

inline WlanNetwork Entry(const std::u16string &name, DOT11_BSS_TYPE type, bool connected) {
  WlanNetwork entry;
  entry.profileName = WlanText(name.begin(), name.end());
  entry.bssType = type;
  entry.connectable = true;
  entry.flags = WLAN_AVAILABLE_NETWORK_HAS_PROFILE | (connected ? WLAN_AVAILABLE_NETWORK_CONNECTED : 0u);
  return entry;
}

inline WlanNetwork Infra(const std::u16string &name, bool connected = false) {
  return Entry(name, dot11_BSS_type_infrastructure, connected);
}

inline WlanNetwork Adhoc(bool connected = false) {
  return Entry(u"qevadhoc", dot11_BSS_type_independent, connected);
}

inline NetworkListRead Read(WlanNetworks networks) { return {ERROR_SUCCESS, std::move(networks)}; }
inline NetworkListRead Unread(DWORD error) { return {error, {}}; }

// The scan as the service's reads would leave it: lists in order up to the
// first that shows the ad hoc network.
inline AdhocScan Scan(std::vector<std::pair<WlanInterface, NetworkListRead>> interfaces) {
  AdhocScan scan;
  for (auto &[itf, list] : interfaces)
    scan.interfaces.push_back(itf);
  for (auto &[itf, list] : interfaces) {
    scan.lists.push_back(list);
    if (list.result != ERROR_SUCCESS)
      continue;
    scan.match = MatchAdhocNetwork(list.networks, TEXT("qevadhoc"));
    if (scan.match != AdhocMatch::None) {
      scan.found = scan.lists.size() - 1;
      break;
    }
  }
  return scan;
}

inline AdhocScan EnumerationFailed(DWORD error) {
  AdhocScan scan;
  scan.enumResult = error;
  return scan;
}

} // namespace fenmark::test
