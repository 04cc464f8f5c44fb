#include "adhoc_wait.h"

#include <algorithm>

#include "fenmark/fenmark.h"

#include "wlan_service.h"

namespace {

constexpr DWORD FIRST_INTERVAL_MILLISECONDS = 10;

bool IsAdhocProfile(const WlanConnection &connection, LPCWSTR adhocName) {
  return connection.profileName && lstrcmpiW(connection.profileName->c_str(), adhocName) == 0;
}

} // namespace

FormingState JudgeForming(DWORD queryResult, const WlanConnection &connection,
                          LPCWSTR adhocName) {
  // The platform's answer for an interface that is on no network.
  if (queryResult == ERROR_INVALID_STATE)
    return FormingState::NotOnIt;
  if (queryResult != ERROR_SUCCESS)
    return FormingState::Unknown;
  const bool ours = IsAdhocProfile(connection, adhocName);
  if (ours && IsOnNetwork(connection.state))
    return FormingState::Formed;
  // A busy interface whose profile is not named is taken to be ours: the
  // request was for it.
  if (IsTransitional(connection.state) && (ours || !connection.profileName))
    return FormingState::UnderWay;
  return FormingState::NotOnIt;
}

std::optional<DWORD> NextAfterReading(FormingState state, WaitProgress &progress,
                                      const AdhocPacing &pacing) {
  if (state == FormingState::Formed)
    return ERROR_SUCCESS;
  if (state == FormingState::UnderWay)
    progress.attemptSeen = true;
  const bool pastGrace = progress.elapsedMilliseconds >= pacing.formGraceMilliseconds;
  if (state == FormingState::NotOnIt && (progress.attemptSeen || pastGrace))
    return FENMARK_ADHOC_NOT_FORMED;
  if (progress.elapsedMilliseconds >= pacing.formTimeoutMilliseconds)
    return FENMARK_TIMEOUT;
  return std::nullopt;
}

DWORD WaitForAdhocNetwork(WlanService &service, const GUID &interfaceGuid, LPCWSTR adhocName,
                          const AdhocPacing &pacing) {
  const ULONGLONG start = GetTickCount64();
  WaitProgress progress;
  // A network that forms at once is seen at once: the readings start 10 ms
  // apart and the interval doubles up to the bound.
  DWORD interval = std::min<DWORD>(FIRST_INTERVAL_MILLISECONDS, pacing.formPollMilliseconds);
  for (;;) {
    WlanConnection connection;
    const DWORD read = service.QueryConnection(interfaceGuid, connection);
    progress.elapsedMilliseconds = GetTickCount64() - start;
    const std::optional<DWORD> settled =
        NextAfterReading(JudgeForming(read, connection, adhocName), progress, pacing);
    if (settled)
      return *settled;
    const ULONGLONG left = pacing.formTimeoutMilliseconds - progress.elapsedMilliseconds;
    Sleep(static_cast<DWORD>(std::min<ULONGLONG>(interval, left)));
    interval = std::min(interval * 2, pacing.formPollMilliseconds);
  }
}
