// WlanSetProfile and WlanDeleteProfile: profiles as saved connections.
#pragma once

#include <string>

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

// Adds the profile as a saved connection usable on the interface. A profile
// of that name already on the interface gives ERROR_ALREADY_EXISTS unless
// overwrite is set; with it, a connection of this service's own is replaced,
// but a connection that the user made is never overwritten (still
// ERROR_ALREADY_EXISTS: this service's own choice). A refused document
// gives ERROR_BAD_PROFILE with *reasonCode set, whether the parser or
// NetworkManager's own verification refused it. ERROR_ACCESS_DENIED, and
// nothing written, when NetworkManager would not let this caller write it
// without asking (settings.modify.own or .system not "yes").
DWORD SetProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &document,
                 bool overwrite, DWORD *reasonCode);

// Deletes the connections of that id usable on the interface that this
// service made. ERROR_NOT_FOUND when there is none of that id at all;
// ERROR_ACCESS_DENIED when only connections that the user made have it
// (this service's own choice: it is a profile, but not one it may delete),
// or when NetworkManager would not let this caller delete one of them
// without asking; then none is deleted.
DWORD DeleteProfile(NmBus &bus, const GUID &interfaceGuid, const std::string &name);

} // namespace wlanapi
