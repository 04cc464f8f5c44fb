// Where a blocking datagram receive behaves differently between platforms:
// how a datagram longer than the buffer shows, what an ICMP error that an
// earlier send drew does to the next receive, and how a thread blocked in the
// receive is made to return so that it can be joined.
#pragma once

#include <ace/INET_Addr.h>
#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Dgram.h>

#include <cstddef>

enum class ReceiveOutcome {
  Datagram,    // the result is the length of a datagram that fit the buffer
  Overlong,    // a datagram that did not fit; it is gone
  Interrupted, // a signal ended the receive before a datagram came; retry
  Unreachable, // an earlier send drew an ICMP error; nothing was received
  Failed,      // no datagram: the receive failed or was ended; errno says why
};

#ifdef _WIN32
// Windows fails the receive of an over-long datagram with WSAEMSGSIZE.
constexpr int OVERLONG_DATAGRAM_FLAGS = 0;
// The error number of the receive-failure record when Close ended the loop.
constexpr int RECEIVE_ENDED_ERROR = WSAEINTR;
#else
// The receive then reports a datagram's whole length, not what fit.
constexpr int OVERLONG_DATAGRAM_FLAGS = MSG_TRUNC;
constexpr int RECEIVE_ENDED_ERROR = ECANCELED;
#endif

// Stops the socket from failing its next receive because an earlier send
// drew an ICMP port-unreachable (or time-exceeded) report. Windows fails
// that receive with WSAECONNRESET (WSAENETRESET) on an unconnected UDP
// socket, and a probe to an adapter whose "broadcast" address is a unicast
// one (a point-to-point link) draws exactly that; Linux reports nothing of
// the kind on an unconnected socket. 0, or the error number of the first
// switch that could not be turned off (each is tried).
int DisableResetReports(ACE_SOCK_Dgram &socket);

// Makes a thread blocked in a receive on the socket return, without closing
// the handle, which the thread may still be using: the caller joins the
// thread and closes the socket after. The thread must end on whatever that
// receive, or any later one, brings. False when it cannot be done; the
// caller then closes the socket first, which wakes the receive on Windows,
// and joins after.
bool WakePendingReceive(ACE_SOCK_Dgram &socket);

// Interprets one ACE_SOCK_Dgram::recv of at most capacity bytes made with
// OVERLONG_DATAGRAM_FLAGS. ACE gives Windows' socket errors the POSIX names
// (ECONNRESET is WSAECONNRESET there), so one table serves both platforms.
inline ReceiveOutcome ClassifyReceive(ssize_t result, std::size_t capacity,
                                      const ACE_INET_Addr &sender) {
  if (result < 0) {
    switch (errno) {
    case EMSGSIZE:
      return ReceiveOutcome::Overlong;
    // A signal handler installed without SA_RESTART by the host.
    case EINTR:
      return ReceiveOutcome::Interrupted;
    case ECONNRESET:
    case ENETRESET:
      return ReceiveOutcome::Unreachable;
    default:
      return ReceiveOutcome::Failed;
    }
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
