#include <atomic>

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

bool SameCounts(const ProbeAnswer &a, const ProbeAnswer &b) {
  return a.wiredReplies == b.wiredReplies && a.wirelessReplies == b.wirelessReplies;
}

} // namespace

ProbeAnswer ProbeForAgents() {
  // Declared before the prober, so that ACE and the counters outlive its
  // socket and the thread that writes them.
  const AceSession ace;
  ReplyCounters counters;
  Agent_Prober prober;
  // Whatever the opening achieved, the wait and the close follow: the
  // counters then simply stay at 0.
  prober.Open(&counters);
  WaitForRepliesToSettle(counters);
  // The close joins the receiving thread: the counts are final.
  prober.Close();
  return counters.Read();
}

void WaitForRepliesToSettle(const ReplyCounters &counters) {
  ProbeAnswer last;
  int quietPolls = 0;
  for (int sleeps = 0;; ++sleeps) {
    const ProbeAnswer now = counters.Read();
    if (SameCounts(now, last)) {
      if (++quietPolls >= QUIET_POLLS_TO_SETTLE)
        return;
    } else {
      last = now;
      quietPolls = 0;
    }
    if (sleeps == MAX_SLEEPS_WHILE_SETTLING)
      return;
    Sleep(POLL_INTERVAL_MS);
  }
}

void OnAgentReply(DWORD linkFlag, const WCHAR *, DWORD, void *userData) {
  auto *counters = static_cast<ReplyCounters *>(userData);
  // Only the receiving thread writes the counters; the waiting thread needs
  // whole, current values, nothing more.
  if (linkFlag == 0)
    counters->wiredReplies.fetch_add(1, std::memory_order_relaxed);
  else if (linkFlag == 1)
    counters->wirelessReplies.fetch_add(1, std::memory_order_relaxed);
}
