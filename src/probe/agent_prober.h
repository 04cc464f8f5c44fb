// The prober: broadcasts the probe and counts the agents' replies on a
// receiving thread of its own.
#pragma once

#include <ace/SOCK_Dgram_Bcast.h>
#include <ace/Thread_Manager.h>

#include <atomic>
#include <cstddef>

#include "probe_answer.h"
#include "reply_counters.h"
#include "win32.h"

// link flag, free text (UTF-16, or null), peer IPv4 address in host byte
// order, user data.
typedef void (*AgentReplyCallback)(DWORD linkFlag, const WCHAR *text,
                                   DWORD peerAddress, void *userData);

class Agent_Prober {
public:
  Agent_Prober() = default;
  Agent_Prober(const Agent_Prober &) = delete;
  Agent_Prober &operator=(const Agent_Prober &) = delete;
  ~Agent_Prober();

  // Counts replies into counters, which must outlive the prober.
  void Open(ReplyCounters *counters);
  // Sends one probe from every address entry of adapters (a list that
  // GetAdapterList returned).
  void BroadcastProbe(const IP_ADAPTER_INFO *adapters);
  void Close();

  static ACE_THR_FUNC_RETURN ReceiveLoop(void *prober);

  // Longest reply that is read; a longer one is dropped unread.
  static constexpr std::size_t RECEIVE_CAPACITY = 512;

private:
  void SendToAdapter(const IP_ADAPTER_INFO &adapter, const char *hostName,
                     const char *machineId);
  void ReceiveReplies();

  ACE_thread_t receiveThreadId{};
  unsigned short port = 0;
  AgentReplyCallback replyCallback = nullptr;
  void *userData = nullptr;
  ACE_SOCK_Dgram_Bcast broadcastSocket;
  // Set by Close before it wakes the receiving thread, which then ends on
  // whatever its receive brings.
  std::atomic<bool> closing{false};
  bool closed = false;
};

// Runs one whole probe: broadcasts, waits for the replies to settle, and
// returns what was counted once the receiving thread has ended.
ProbeAnswer ProbeForAgents();

// Returns once the counters have stopped changing, and after at most 33
// pauses of 300 ms however they change.
void WaitForRepliesToSettle(const ReplyCounters &counters);

// The prober's callback: counts a reply into the ReplyCounters that
// userData points to.
void OnAgentReply(DWORD linkFlag, const WCHAR *text, DWORD peerAddress,
                  void *userData);
