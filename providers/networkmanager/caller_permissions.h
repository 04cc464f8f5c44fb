// What NetworkManager lets this caller change, asked before any change.
//
// NetworkManager 1.42 never reads a call's interactive-authorization flag:
// it always lets polkit ask. A caller with an agent (pkttyagent over ssh)
// under rules stricter than the default gets a password prompt while the
// call waits; our bounded timeout gives up, and NetworkManager still carries
// the request out once the user answers. So every change first asks
// GetPermissions, as nmcli does, and goes ahead only on "yes". "auth" is
// refused like "no": nobody can answer a prompt inside a library call
// without holding it open.
#pragma once

#include <cstddef>
#include <vector>

#include "nm_bus.h"
#include "win32.h"

namespace wlanapi {

// ERROR_SUCCESS when NetworkManager answers "yes" for every permission,
// else ERROR_ACCESS_DENIED. Throws sdbus::Error as NetworkManager answers.
// One call, whatever the number of permissions.
DWORD RequirePermissions(NmBus &bus, const std::vector<const char *> &permissions);

// The permission NetworkManager asks for to add, change or delete a
// connection whose connection.permissions has that many entries: one user
// alone is settings.modify.own, none (all users) or several is
// settings.modify.system.
const char *ModifyPermission(std::size_t accessListEntries);

} // namespace wlanapi
