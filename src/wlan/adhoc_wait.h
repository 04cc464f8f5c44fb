// The start's wait for the ad hoc network to form. A connection request is
// accepted first and made later, or not at all: the start reads the
// interface until the network has formed, the attempt has failed, or time
// has run out. The judgement of each reading and of what follows from it
// are pure functions; only WaitForAdhocNetwork reads the service and the
// clock.
#pragma once

#include <optional>

#include "win32.h"
#include "adhoc_pacing.h"
#include "wlan_records.h"

class WlanService;

enum class FormingState {
  Formed,   // formed, or connected, on the ad hoc profile
  UnderWay, // on its way onto it
  NotOnIt,  // disconnected, or on another network
  Unknown,  // the reading failed: it tells nothing
};

// One reading of the interface's current connection (its result and what
// it gave).
FormingState JudgeForming(DWORD queryResult, const WlanConnection &connection,
                          LPCWSTR adhocName);

struct WaitProgress {
  bool attemptSeen = false; // a reading showed the attempt under way
  ULONGLONG elapsedMilliseconds = 0;
};

// 0 when the network has formed, FENMARK_ADHOC_NOT_FORMED when the attempt
// failed, FENMARK_TIMEOUT when time has run out; nullopt to read again.
// Updates progress.attemptSeen.
std::optional<DWORD> NextAfterReading(FormingState state, WaitProgress &progress,
                                      const AdhocPacing &pacing);

// Reads the interface at once, then 10 ms later with the interval doubling,
// at most pacing.formPollMilliseconds apart. Returns what NextAfterReading
// settles on.
DWORD WaitForAdhocNetwork(WlanService &service, const GUID &interfaceGuid, LPCWSTR adhocName,
                          const AdhocPacing &pacing);
