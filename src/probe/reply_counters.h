// The probe's running count of replies: the receiving thread counts, the
// thread that waits for the replies to settle reads.
#pragma once

#include <atomic>

#include "probe_answer.h"
#include "win32.h"

struct ReplyCounters {
  // One writer (the receiving thread), one reader (the waiting thread):
  // relaxed atomics give whole, current values without a lock.
  std::atomic<DWORD> wiredReplies{0};
  std::atomic<DWORD> wirelessReplies{0};

  // Both counters as they stand; final once the receiving thread has ended.
  ProbeAnswer Read() const {
    ProbeAnswer answer;
    answer.wiredReplies = wiredReplies.load(std::memory_order_relaxed);
    answer.wirelessReplies = wirelessReplies.load(std::memory_order_relaxed);
    return answer;
  }
};
