// The prober: broadcasts the probe and counts the agents' replies on a
// receiving thread of its own.
#pragma once

#include <ace/SOCK_Dgram_Bcast.h>
#include <ace/Thread_Manager.h>

#include "platform/win32.h"

struct WlanAdhocContext;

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

  void Open(WlanAdhocContext *context);
  void BroadcastProbe();
  void Close();

  static ACE_THR_FUNC_RETURN ReceiveLoop(void *prober);

private:
  ACE_thread_t receiveThreadId{};
  unsigned short port = 0;
  AgentReplyCallback replyCallback = nullptr;
  void *userData = nullptr;
  ACE_SOCK_Dgram_Bcast broadcastSocket;
  bool threadStarted = false;
  bool closed = false;
};

void ProbeForAgents(WlanAdhocContext *context);
void WaitForRepliesToSettle(WlanAdhocContext *context);
void OnAgentReply(DWORD linkFlag, const WCHAR *text, DWORD peerAddress,
                  void *userData);
