// The wait for a requested network: the ad hoc one after the start's
// request, the user's own on the way back. A connection request is accepted
// first and made later, or not at all: the interface is read until the
// network is there, the attempt has failed, or time has run out. The
// judgement of each reading and of what follows from it are pure
// functions; only WaitForNetwork reads the service and the clock.
#pragma once

#include <optional>

#include "win32.h"
#include "adhoc_pacing.h"
#include "wlan_records.h"

class WlanService;

enum class FormingState {
  Formed,   // on the network (formed, or connected) under the requested profile
  UnderWay, // on its way onto it
  Clearing, // still leaving another network: the request waits behind it
  NotOnIt,  // disconnected, or on another network
  Unknown,  // the reading failed: it tells nothing
};

// One reading of the interface's current connection (its result and what
// it gave), against the profile that was asked for. A busy interface whose
// profile is not named, or named empty, is taken to be on its way there:
// the request was for it, and services report an attempt so at first.
FormingState JudgeForming(DWORD queryResult, const WlanConnection &connection,
                          LPCWSTR profileName);

struct WaitProgress {
  bool attemptSeen = false; // a reading showed the attempt under way
  ULONGLONG elapsedMilliseconds = 0;
  // When a reading last showed the interface leaving another network: a
  // service queues the request behind that, so the grace counts from here.
  ULONGLONG clearingSeenMilliseconds = 0;
};

// 0 when the network is there, FENMARK_ADHOC_NOT_FORMED when the attempt
// failed, FENMARK_TIMEOUT when time has run out; nullopt to read again.
// Updates progress.attemptSeen and progress.clearingSeenMilliseconds. A
// "disconnected" reading within the grace after the request, or after the
// interface was last seen leaving another network, is an attempt not yet
// begun.
std::optional<DWORD> NextAfterReading(FormingState state, WaitProgress &progress,
                                      const WaitBounds &bounds);

// Reads the interface at once, then 10 ms later with the interval doubling,
// at most bounds.pollMilliseconds apart, against one deadline that the
// reads count towards: no read begins after it. Returns what
// NextAfterReading settles on.
DWORD WaitForNetwork(WlanService &service, const GUID &interfaceGuid, LPCWSTR profileName,
                     const WaitBounds &bounds);
