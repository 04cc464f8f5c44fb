// WlanEnumInterfaces over NetworkManager's Wi-Fi devices.
#pragma once

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

// Fills *list with a block for WlanFreeMemory; each entry's description is
// "<interface> (<driver>)".
DWORD EnumerateInterfaces(NmBus &bus, PWLAN_INTERFACE_INFO_LIST *list);

} // namespace wlanapi
