// WlanQueryInterface: what NetworkManager tells of one device, as the
// platform's records.
#pragma once

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

// Answers interface_state, current_connection and
// supported_adhoc_auth_cipher_pairs in a block of its own; *size is the
// block's size. The other opcodes the platform names give
// ERROR_NOT_SUPPORTED (this service's own choice: NetworkManager has no
// counterpart that this service reads), unknown ones ERROR_INVALID_PARAMETER.
// current_connection on an interface without an active connection gives
// ERROR_INVALID_STATE.
DWORD QueryInterface(NmBus &bus, const GUID &interfaceGuid, WLAN_INTF_OPCODE opcode, DWORD *size,
                     PVOID *data);

// Whether the opcode is one the platform names.
bool IsKnownOpcode(WLAN_INTF_OPCODE opcode);

} // namespace wlanapi
