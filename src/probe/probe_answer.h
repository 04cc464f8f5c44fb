// What one probe found: the replies counted by link flag, once the
// receiving thread has ended.
#pragma once

#include "win32.h"

struct ProbeAnswer {
  DWORD wiredReplies = 0;
  DWORD wirelessReplies = 0;

  // A link flag other than 0 or 1 counts nowhere, so it is no answer.
  bool AgentAnswered() const { return wiredReplies != 0 || wirelessReplies != 0; }
};
