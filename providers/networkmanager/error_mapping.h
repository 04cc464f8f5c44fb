// NetworkManager and the bus answer with D-Bus error names; the Native Wifi
// API answers with Windows error numbers.
#pragma once

#include <string>

#include "client_handles.h"
#include "win32.h"

namespace wlanapi {

// The Windows error number for a D-Bus error name. Names this service does
// not know give ERROR_INTERNAL_ERROR.
DWORD ErrorForBusError(const std::string &name);

// NetworkManager's refusal to activate a connection that exists on a
// device that exists: the connection is not available on that device (no
// ad hoc mode, no WEP in the supplicant, a backend without ad hoc
// networks).
bool IsActivationRefusal(const std::string &name);

// Runs one call for a client under its lock and turns whatever it throws
// into an error number: a bus or service failure by its name, text that
// cannot be translated into 1113, exhausted memory into 8. A failure of the
// connection itself forgets the connection, so the next call makes a new
// one.
template <typename Call> DWORD RunForClient(WlanClient &client, Call &&call);

DWORD ErrorForCurrentException(WlanClient &client);

template <typename Call> DWORD RunForClient(WlanClient &client, Call &&call) {
  std::lock_guard<std::mutex> guard(client.lock);
  try {
    return call(client.bus);
  } catch (...) {
    return ErrorForCurrentException(client);
  }
}

} // namespace wlanapi
