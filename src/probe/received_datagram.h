// What the receiving thread makes of one receive on the prober's socket.
#pragma once

#include <ace/INET_Addr.h>

#include "agent_prober.h"

// The receive buffer: a whole datagram that fit, and its terminator.
typedef char ReceiveBuffer[Agent_Prober::RECEIVE_CAPACITY + 1];

// Takes what one receive of at most RECEIVE_CAPACITY bytes into datagram
// gave (received, sender): a datagram that fit is parsed and handed to the
// callback, when there is one, with its free text in UTF-16 and the sender's
// address; a longer one is dropped. Returns false when the receive brought
// no datagram at all, which ends the receiving thread.
bool HandleReceivedDatagram(ReceiveBuffer &datagram, ssize_t received,
                            const ACE_INET_Addr &sender,
                            AgentReplyCallback replyCallback, void *userData);
