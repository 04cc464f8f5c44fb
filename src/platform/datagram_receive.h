// Where a blocking datagram receive behaves differently between platforms:
// how a datagram longer than the buffer shows, and how a thread blocked in
// the receive is made to return so that it can be joined.
#pragma once

#include <ace/INET_Addr.h>
#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Dgram.h>

#include <cstddef>

enum class ReceiveOutcome {
  Datagram, // the result is the length of a datagram that fit the buffer
  Overlong, // a datagram that did not fit; it is gone
  Interrupted, // a signal ended the receive before a datagram came; retry
  Failed,   // no datagram: the receive failed or was ended; errno says why
};

#ifdef _WIN32
// Windows fails the receive of an over-long datagram with WSAEMSGSIZE.
constexpr int OVERLONG_DATAGRAM_FLAGS = 0;

// Closing the socket fails the pending receive there; the receiving thread
// never touches the handle again.
inline void EndPendingReceive(ACE_SOCK_Dgram &socket) { socket.close(); }
#else
// The receive then reports a datagram's whole length, not what fit.
constexpr int OVERLONG_DATAGRAM_FLAGS = MSG_TRUNC;

// Closing a socket does not wake a thread blocked in a receive on it; this
// does, and ends every later receive on the handle at once, while the handle
// stays open until the thread is joined (datagram_receive.cpp).
void EndPendingReceive(ACE_SOCK_Dgram &socket);
#endif

// Interprets one ACE_SOCK_Dgram::recv of at most capacity bytes made with
// OVERLONG_DATAGRAM_FLAGS.
inline ReceiveOutcome ClassifyReceive(ssize_t result, std::size_t capacity,
                                      const ACE_INET_Addr &sender) {
  if (result < 0) {
    if (errno == EMSGSIZE)
      return ReceiveOutcome::Overlong;
    // A signal handler installed without SA_RESTART by the host.
    if (errno == EINTR)
      return ReceiveOutcome::Interrupted;
    return ReceiveOutcome::Failed;
  }
  if (static_cast<std::size_t>(result) > capacity)
    return ReceiveOutcome::Overlong;
  // An empty datagram names its sender; a receive ended by a shutdown gives
  // the same length 0 but no sender, and must not pass for a reply.
  if (sender.get_size() == 0) {
    errno = ECANCELED;
    return ReceiveOutcome::Failed;
  }
  return ReceiveOutcome::Datagram;
}
