// The Windows half of the datagram receive's differences.
#include "datagram_receive.h"

#include "win32.h"

#include <mswsock.h>

// The published control codes; some toolchains' headers lack the second.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET 0x9800000C
#endif
#ifndef SIO_UDP_NETRESET
#define SIO_UDP_NETRESET 0x9800000F
#endif

namespace {

int TurnOff(SOCKET socket, DWORD control) {
  BOOL report = FALSE;
  DWORD returned = 0;
  if (WSAIoctl(socket, control, &report, sizeof report, nullptr, 0, &returned, nullptr,
               nullptr) == SOCKET_ERROR)
    return WSAGetLastError();
  return 0;
}

} // namespace

// Both switches are tried, each on its own: a system that knows only the
// first still has the common case (port-unreachable) turned off.
int DisableResetReports(ACE_SOCK_Dgram &socket) {
  const auto handle = reinterpret_cast<SOCKET>(socket.get_handle());
  const int connectionReset = TurnOff(handle, SIO_UDP_CONNRESET);
  const int networkReset = TurnOff(handle, SIO_UDP_NETRESET);
  return connectionReset != 0 ? connectionReset : networkReset;
}

// Closing the socket would wake the receive too, but the platform may give
// the handle's value to the next socket that the host opens before the
// receiving thread has let go of it. One datagram over loopback to the
// socket's own port wakes the receive instead; the thread sees the closing
// flag that its owner set before and ends.
bool WakePendingReceive(ACE_SOCK_Dgram &socket) {
  if (socket.get_handle() == ACE_INVALID_HANDLE)
    return false;
  ACE_INET_Addr local;
  if (socket.get_local_addr(local) == -1)
    return false;
  const ACE_INET_Addr self(local.get_port_number(), INADDR_LOOPBACK);
  return socket.send("", 0, self) == 0;
}
