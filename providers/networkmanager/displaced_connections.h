// The connection that WlanDisconnect took each interface off, remembered
// for the life of the process: NetworkManager does not keep ids unique, and
// the host gets the same network back by asking for its id.
#pragma once

#include <string>

#include "win32.h"

namespace wlanapi {

void RememberDisplaced(const GUID &interfaceGuid, const std::string &id, const std::string &uuid);

// The UUID that the interface was last taken off under that id; empty when
// none.
std::string DisplacedUuid(const GUID &interfaceGuid, const std::string &id);

} // namespace wlanapi
