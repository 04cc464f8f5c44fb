// WlanGetAvailableNetworkList over a device's access points and the saved
// connections usable on it.
#pragma once

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

// Fills *list with a block for WlanFreeMemory. The flag for hidden manual
// profiles adds nothing: hidden networks are not listed (this service's own
// choice). ERROR_INVALID_PARAMETER for
// a GUID that names no Wi-Fi device (this service's own choice),
// ERROR_NDIS_DOT11_POWER_STATE_INVALID while Wi-Fi is switched off.
DWORD ReadAvailableNetworks(NmBus &bus, const GUID &interfaceGuid, DWORD flags,
                            PWLAN_AVAILABLE_NETWORK_LIST *list);

} // namespace wlanapi
