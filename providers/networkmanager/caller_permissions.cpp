/*
 * Fetches the caller's permission answers in one bus call and checks the wanted names against
 * them.
 */
#include "caller_permissions.h"

#include <map>
#include <string>

#include "nm_names.h"

namespace wlanapi {

DWORD RequirePermissions(NmBus &bus, const std::vector<const char *> &permissions) {
  std::map<std::string, std::string> answers;
  sdbus::MethodReply reply = Invoke(bus, nm::MANAGER_PATH, nm::MANAGER, "GetPermissions");
  reply >> answers;
  // A permission missing from the reply is refused like "no"; an empty list passes once the call
  // has succeeded.
  for (const char *permission : permissions) {
    auto found = answers.find(permission);
    if (found == answers.end() || found->second != "yes")
      return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

const char *ModifyPermission(std::size_t accessListEntries) {
  return accessListEntries == 1 ? nm::MODIFY_OWN : nm::MODIFY_SYSTEM;
}

} // namespace wlanapi
