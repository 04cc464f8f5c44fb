// Ending a receive that another thread has pending on a datagram socket.
#include "datagram_receive.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "scoped_descriptor.h"

int DisableResetReports(ACE_SOCK_Dgram &) { return 0; }

bool WakePendingReceive(ACE_SOCK_Dgram &socket) {
  const ACE_HANDLE handle = socket.get_handle();
  if (handle == ACE_INVALID_HANDLE)
    return false;
  // Closing a socket does not wake a thread blocked in a receive on it;
  // shutting it down does. But datagrams that keep arriving are still
  // queued and received, so a sender that does not stop would keep the
  // thread going. A socket that is shut down from the start takes the
  // handle's place: the next receive on the handle ends at once. The handle
  // itself stays ours until the caller closes it after the join, so the
  // thread can never receive on a number that has been given to something
  // else meanwhile.
  ACE_OS::shutdown(handle, ACE_SHUTDOWN_BOTH);
  const fenmark::platform::ScopedDescriptor silent(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!silent)
    return true;
  ::shutdown(silent.Get(), SHUT_RDWR);
  dup3(silent.Get(), handle, O_CLOEXEC);
  return true;
}
