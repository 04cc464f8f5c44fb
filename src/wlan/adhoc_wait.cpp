/*
 * Polls one interface until the requested network has formed, the attempt has failed or the time
 * is up. On each pass JudgeForming turns the query's answer into a state, and NextAfterReading
 * weighs it against what the earlier readings left in the progress; an empty result means sleep
 * and read again.
 */
#include "adhoc_wait.h"

#include <algorithm>

#include "fenmark/fenmark.h"

#include "wlan_service.h"

namespace {

constexpr DWORD FIRST_INTERVAL_MILLISECONDS = 10;

bool IsProfile(const WlanConnection &connection, LPCWSTR profileName) {
  return connection.profileName && lstrcmpiW(connection.profileName->c_str(), profileName) == 0;
}

bool IsUnnamed(const WlanConnection &connection) {
  return !connection.profileName || connection.profileName->empty();
}

} // namespace

FormingState JudgeForming(DWORD queryResult, const WlanConnection &connection,
                          LPCWSTR profileName) {
  // The platform's answer for an interface that is on no network.
  if (queryResult == ERROR_INVALID_STATE)
    return FormingState::NotOnIt;
  // Any other failed query says nothing about the attempt, so the wait goes on until a later
  // reading settles it or time runs out.
  if (queryResult != ERROR_SUCCESS)
    return FormingState::Unknown;
  const bool requested = IsProfile(connection, profileName);
  if (requested && IsOnNetwork(connection.state))
    return FormingState::Formed;
  // A transitional connection without a name counts as the requested attempt; one that names
  // another profile does not.
  if (IsTransitional(connection.state) && (requested || IsUnnamed(connection)))
    return FormingState::UnderWay;
  if (connection.state == wlan_interface_state_disconnecting)
    return FormingState::Clearing;
  return FormingState::NotOnIt;
}

std::optional<DWORD> NextAfterReading(FormingState state, WaitProgress &progress,
                                      const WaitBounds &bounds) {
  // Tested ahead of the timeout, so a network found formed by a late reading still counts.
  if (state == FormingState::Formed)
    return ERROR_SUCCESS;
  if (state == FormingState::UnderWay)
    progress.attemptSeen = true;
  if (state == FormingState::Clearing)
    progress.clearingSeenMilliseconds = progress.elapsedMilliseconds;
  // Each Clearing reading restarts the grace: with a grace of 2000 ms and Clearing last seen at
  // 1500, NotOnIt ends the wait from 3500 on, or at once if an attempt was seen.
  const bool pastGrace = progress.elapsedMilliseconds - progress.clearingSeenMilliseconds >=
                         bounds.graceMilliseconds;
  if (state == FormingState::NotOnIt && (progress.attemptSeen || pastGrace))
    return FENMARK_ADHOC_NOT_FORMED;
  if (progress.elapsedMilliseconds >= bounds.timeoutMilliseconds)
    return FENMARK_TIMEOUT;
  return std::nullopt;
}

DWORD WaitForNetwork(WlanService &service, const GUID &interfaceGuid, LPCWSTR profileName,
                     const WaitBounds &bounds) {
  const ULONGLONG start = GetTickCount64();
  WaitProgress progress;
  // A network that comes at once is seen at once: the readings start 10 ms
  // apart and the interval doubles up to the bound.
  DWORD interval = std::min<DWORD>(FIRST_INTERVAL_MILLISECONDS, bounds.pollMilliseconds);
  for (;;) {
    WlanConnection connection;
    const DWORD read = service.QueryConnection(interfaceGuid, connection);
    // Measured after the read, so that a slow service spends the same
    // deadline as a quick one.
    progress.elapsedMilliseconds = GetTickCount64() - start;
    const std::optional<DWORD> settled =
        NextAfterReading(JudgeForming(read, connection, profileName), progress, bounds);
    if (settled)
      return *settled;
    // Cannot wrap below zero: at or past the timeout, NextAfterReading has already given a result.
    const ULONGLONG left = bounds.timeoutMilliseconds - progress.elapsedMilliseconds;
    Sleep(static_cast<DWORD>(std::min<ULONGLONG>(interval, left)));
    interval = std::min(interval * 2, bounds.pollMilliseconds);
  }
}
