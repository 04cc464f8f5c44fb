/*
 * Reads the interfaces, then their network lists in order, until one shows the ad hoc network. A
 * failed enumeration ends the scan before any list is read, while a failed list read is kept with
 * its result and the scan moves on.
 */
#include "adhoc_scan.h"

#include "adhoc_profile.h"
#include "wlan_service.h"

AdhocMatch MatchAdhocNetwork(const WlanNetworks &networks, LPCWSTR adhocName) {
  AdhocMatch match = AdhocMatch::None;
  for (const WlanNetwork &entry : networks) {
    if (!IsAdhocNetworkEntry(entry, adhocName))
      continue;
    if (entry.Connected())
      return AdhocMatch::Connected;
    match = AdhocMatch::Listed;
  }
  return match;
}

AdhocScan ScanForAdhocNetwork(WlanService &service, LPCWSTR adhocName,
                              const ReadRetry &retry) {
  AdhocScan scan;
  scan.enumResult =
      ReadWithRetry(retry, [&] { return service.ReadInterfaces(scan.interfaces); });
  if (scan.enumResult != ERROR_SUCCESS)
    return scan;

  for (const WlanInterface &itf : scan.interfaces) {
    // Added before the read, so a failed read holds its place too and an index into the lists is
    // also the interface's index.
    NetworkListRead &list = scan.lists.emplace_back();
    list.result =
        ReadWithRetry(retry, [&] { return service.ReadNetworks(itf.guid, list.networks); });
    if (list.result != ERROR_SUCCESS)
      continue;
    scan.match = MatchAdhocNetwork(list.networks, adhocName);
    if (scan.match != AdhocMatch::None) {
      scan.found = scan.lists.size() - 1;
      return scan;
    }
  }
  return scan;
}
