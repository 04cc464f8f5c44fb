// The prober's records name their source by the unit's name, Agent_Prober,
// wherever the sources were built and whatever the file is called.
#line 4 "Agent_Prober.cpp"
#include "agent_prober.h"

#include <ace/INET_Addr.h>
#include <ace/Log_Msg.h>

#include "datagram_receive.h"
#include "adapter_address.h"
#include "adapter_list.h"
#include "local_identity.h"
#include "probe_datagram.h"
#include "received_datagram.h"

Agent_Prober::~Agent_Prober() { Close(); }

void Agent_Prober::Open(ReplyCounters *counters) {
  userData = counters;
  port = PROBE_PORT;
  replyCallback = OnAgentReply;

  // Nothing to send from and nothing to hear on: no socket, no thread, and
  // no error line for what is no fault (a machine off every network, or
  // whose only network carries no IPv4).
  AdapterList adapters(GetAdapterList());
  if (NoAdapterHasIpv4Address(adapters.Get(), GetLastError())) {
    ACE_DEBUG((LM_INFO, ACE_TEXT("No adapter has an IPv4 address: no probe is sent\n")));
    return;
  }
  if (broadcastSocket.open(ACE_Addr::sap_any, PF_INET, 0, 0, nullptr) == -1) {
    ACE_ERROR((LM_ERROR, ACE_TEXT("%p\n"), ACE_TEXT("Unable to open broadcast socket")));
    return;
  }
  // Best effort: where it cannot be turned off, an ICMP report is still
  // recognised in the receive and passed over.
  DisableResetReports(broadcastSocket);
  // The thread is receiving before the first probe leaves; a reply that is
  // faster than the thread's first receive waits in the socket.
  if (ACE_Thread_Manager::instance()->spawn(ReceiveLoop, this, 0, &receiveThreadId,
                                            nullptr, 0, -1, nullptr, 0) == -1) {
    ACE_ERROR((LM_ERROR, ACE_TEXT("Unable to spawn a thread for probing.\n")));
    return;
  }
  BroadcastProbe(adapters.Get());
}

void Agent_Prober::BroadcastProbe(const IP_ADAPTER_INFO *adapters) {
  char hostName[HOST_NAME_SIZE];
  GetLocalHostName(hostName);
  char machineId[MACHINE_ID_SIZE] = {};
  MakeMachineId(machineId);

  for (const IP_ADAPTER_INFO *adapter = adapters; adapter; adapter = adapter->Next)
    SendToAdapter(*adapter, hostName, machineId);
}

// One datagram per address entry, repeated destinations included.
void Agent_Prober::SendToAdapter(const IP_ADAPTER_INFO &adapter, const char *hostName,
                                 const char *machineId) {
  if (!HasIpv4Address(adapter))
    return;
  char text[PROBE_TEXT_SIZE];
  const int length = FormatProbeText(text, adapter.Description, hostName, machineId);
  if (length < 0)
    return;
  for (const IP_ADDR_STRING *entry = &adapter.IpAddressList; entry; entry = entry->Next) {
    const ACE_INET_Addr destination(port, DirectedBroadcastAddress(*entry));
    if (broadcastSocket.send(text, static_cast<size_t>(length), destination, 0) == -1)
      ACE_ERROR((LM_ERROR, ACE_TEXT("Unable to broadcast probe packet to port %u\n"),
                 static_cast<unsigned int>(port)));
  }
}

ACE_THR_FUNC_RETURN Agent_Prober::ReceiveLoop(void *prober) {
  static_cast<Agent_Prober *>(prober)->ReceiveReplies();
  return 0;
}

// Ends only through a failed receive, or on whatever a receive brings once
// Close has begun (the datagram that wakes it included).
void Agent_Prober::ReceiveReplies() {
  ReceiveBuffer datagram;
  for (;;) {
    ACE_INET_Addr sender;
    const ssize_t received = broadcastSocket.recv(datagram, RECEIVE_CAPACITY, sender,
                                                  OVERLONG_DATAGRAM_FLAGS);
    if (closing.load(std::memory_order_acquire)) {
      errno = RECEIVE_ENDED_ERROR;
      break;
    }
    if (!HandleReceivedDatagram(datagram, received, sender, replyCallback, userData))
      break;
  }
  ACE_ERROR((LM_ERROR, ACE_TEXT("%p\n"),
             ACE_TEXT("Unable to receive request from broadcast peer")));
}

void Agent_Prober::Close() {
  if (closed)
    return;
  closed = true;
  closing.store(true, std::memory_order_release);
  // Wake, join, then close: the handle is never closed while the receiving
  // thread may still use it. Where no wake-up can be arranged, closing wakes
  // the receive, so the join can never hang. The join finds no thread, and
  // returns at once, when none was started.
  if (WakePendingReceive(broadcastSocket)) {
    ACE_Thread_Manager::instance()->join(receiveThreadId);
    broadcastSocket.close();
    return;
  }
  broadcastSocket.close();
  ACE_Thread_Manager::instance()->join(receiveThreadId);
}
