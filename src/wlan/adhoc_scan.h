// What the start and the stop read of the service before they decide: the
// interfaces, and their network lists in order up to the first one that
// shows the ad hoc network. Interfaces after it are not read.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "fenmark/fenmark.h"

#include "win32.h"
#include "wlan_records.h"

class WlanService;

enum class AdhocMatch {
  None,      // no entry of the ad hoc network
  Listed,    // listed, but no listing of it is connected
  Connected, // a listing of it is connected
};

// A matching entry without the connected bit does not settle the answer:
// the service lists a network once per profile, and a later listing of the
// same network may be the connected one.
AdhocMatch MatchAdhocNetwork(const WlanNetworks &networks, LPCWSTR adhocName);

struct NetworkListRead {
  DWORD result = ERROR_SUCCESS; // 0: `networks` is the interface's list
  WlanNetworks networks;
};

struct AdhocScan {
  DWORD enumResult = ERROR_SUCCESS;
  std::vector<WlanInterface> interfaces;
  // One per interface read, in the interfaces' order.
  std::vector<NetworkListRead> lists;
  // The first interface whose list shows the network, and how.
  std::optional<std::size_t> found;
  AdhocMatch match = AdhocMatch::None;
};

// How often a read that fails is tried in all, and the pause between tries.
// One try is the default: the start changes nothing after a failed read.
struct ReadRetry {
  DWORD tries = 1;
  DWORD pauseMilliseconds = 0;
};

AdhocScan ScanForAdhocNetwork(WlanService &service, LPCWSTR adhocName,
                              const ReadRetry &retry = {});

// Runs `read` until it succeeds or the tries are spent; its last result.
// A missing entry point does not come back: it is not tried again.
template <typename Read> DWORD ReadWithRetry(const ReadRetry &retry, Read &&read) {
  DWORD result = read();
  for (DWORD tried = 1; result != ERROR_SUCCESS && result != FENMARK_API_NOT_AVAILABLE &&
                        tried < retry.tries;
       ++tried) {
    Sleep(retry.pauseMilliseconds);
    result = read();
  }
  return result;
}
