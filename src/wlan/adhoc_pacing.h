// How long the start waits for the ad hoc network and the way back for the
// user's network, and how the stop rides out a passing fault of the
// service: the public header's figures. Tests pass shorter ones.
#pragma once

#include "fenmark/fenmark.h"

#include "win32.h"
#include "adhoc_scan.h"

// How a wait for a network reads the interface: at most `poll` apart, for at
// most `timeout` in all, reads included; a "disconnected" reading within
// `grace` may mean that the attempt has not begun.
struct WaitBounds {
  DWORD pollMilliseconds;
  DWORD timeoutMilliseconds;
  DWORD graceMilliseconds;
};

struct AdhocPacing {
  // After the ad hoc request is accepted, the interface is read at most
  // this far apart ...
  DWORD formPollMilliseconds = FENMARK_FORM_POLL_MS;
  // ... until the network has formed, or for at most this long.
  DWORD formTimeoutMilliseconds = FENMARK_FORM_TIMEOUT_MS;
  // A "disconnected" reading this soon after the request may only mean
  // that the attempt has not begun; later, or once the attempt was seen
  // under way, it means that the attempt failed.
  DWORD formGraceMilliseconds = FENMARK_FORM_GRACE_MS;
  // The way back waits this long, at the same pace and with the same
  // grace, for the displaced network to come back.
  DWORD returnTimeoutMilliseconds = FENMARK_RETURN_TIMEOUT_MS;
  // The stop tries a failing read or reconnect this often, this far apart.
  ReadRetry stopRetry{FENMARK_STOP_TRIES, FENMARK_STOP_RETRY_MS};

  WaitBounds Forming() const {
    return {formPollMilliseconds, formTimeoutMilliseconds, formGraceMilliseconds};
  }
  WaitBounds Returning() const {
    return {formPollMilliseconds, returnTimeoutMilliseconds, formGraceMilliseconds};
  }
};
