#include "received_datagram.h"

#include <iterator>

#include "datagram_receive.h"
#include "probe_datagram.h"

namespace {

void DeliverReply(const char *datagram, DWORD peerAddress,
                  AgentReplyCallback replyCallback, void *userData) {
  const AgentReply reply = ParseAgentReply(datagram);
  if (!replyCallback)
    return;
  // Each byte of UTF-8 gives at most one UTF-16 unit, so the text of any
  // datagram that fit fits here, terminator included: the text is converted
  // once, straight into this array, with no length asked for first, and no
  // reply waits for the heap or fails on it.
  WCHAR text[Agent_Prober::RECEIVE_CAPACITY + 1];
  const bool converted = MultiByteToWideChar(CP_UTF8, 0, reply.freeText, -1, text,
                                             static_cast<int>(std::size(text))) >= 1;
  replyCallback(reply.linkFlag, converted ? text : nullptr, peerAddress, userData);
}

} // namespace

bool HandleReceivedDatagram(ReceiveBuffer &datagram, ssize_t received,
                            const ACE_INET_Addr &sender,
                            AgentReplyCallback replyCallback, void *userData) {
  const ReceiveOutcome outcome =
      ClassifyReceive(received, Agent_Prober::RECEIVE_CAPACITY, sender);
  if (outcome == ReceiveOutcome::Failed)
    return false;
  // A reply too long to be read whole is not counted; an interrupted
  // receive, and one that only reported an earlier send's ICMP error,
  // brought none. The replies behind them still are.
  if (outcome != ReceiveOutcome::Datagram)
    return true;
  datagram[received] = '\0';
  DeliverReply(datagram, sender.get_ip_address(), replyCallback, userData);
  return true;
}
