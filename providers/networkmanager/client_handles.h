// The client handles that WlanOpenHandle gives out. Each stands for one
// client with its own bus connection; calls on one handle take its lock, so
// that a host may share a handle between threads as the platform allows.
#pragma once

#include <memory>
#include <mutex>

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

struct WlanClient {
  std::mutex lock;
  NmBus bus;
};

HANDLE OpenClient();
// The client behind a handle, or null for a handle that is not open.
std::shared_ptr<WlanClient> FindClient(HANDLE handle);
// False for a handle that is not open.
bool CloseClient(HANDLE handle);

} // namespace wlanapi
