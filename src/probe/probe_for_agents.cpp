#include <atomic>

#include "wlan_adhoc_context.h"
#include "ace_session.h"
#include "agent_prober.h"

namespace {

constexpr DWORD POLL_INTERVAL_MS = 300;
// Replies to one probe come back within a few hundred milliseconds; three
// polls in a row without one means no more are coming.
constexpr int QUIET_POLLS_TO_SETTLE = 3;
// Any host on the LAN learns the prober's port from the broadcast, and one
// that keeps sending would otherwise hold the start for as long as it
// likes. The wait ends at the poll after this many sleeps whatever the
// counters do: 33 sleeps of 300 ms, under 10 s from the first poll.
constexpr int MAX_SLEEPS_WHILE_SETTLING = 33;

} // namespace

void ProbeForAgents(WlanAdhocContext *context) {
  // Declared first, so ACE outlives the prober's socket and thread.
  const AceSession ace;
  Agent_Prober prober;
  // Whatever the opening achieved, the wait and the close follow: the
  // counters then simply stay at 0.
  prober.Open(context);
  WaitForRepliesToSettle(context);
  prober.Close();
}

void WaitForRepliesToSettle(WlanAdhocContext *context) {
  DWORD lastWired = 0;
  DWORD lastWireless = 0;
  int quietPolls = 0;
  for (int sleeps = 0;; ++sleeps) {
    const DWORD wired = context->wiredReplies.load(std::memory_order_relaxed);
    const DWORD wireless = context->wirelessReplies.load(std::memory_order_relaxed);
    if (wired == lastWired && wireless == lastWireless) {
      if (++quietPolls >= QUIET_POLLS_TO_SETTLE)
        return;
    } else {
      lastWired = wired;
      lastWireless = wireless;
      quietPolls = 0;
    }
    if (sleeps == MAX_SLEEPS_WHILE_SETTLING)
      return;
    Sleep(POLL_INTERVAL_MS);
  }
}

void OnAgentReply(DWORD linkFlag, const WCHAR *, DWORD, void *userData) {
  auto *context = static_cast<WlanAdhocContext *>(userData);
  // Only the receiving thread writes the counters; the polling thread needs
  // whole, current values, nothing more.
  if (linkFlag == 0)
    context->wiredReplies.fetch_add(1, std::memory_order_relaxed);
  else if (linkFlag == 1)
    context->wirelessReplies.fetch_add(1, std::memory_order_relaxed);
}
