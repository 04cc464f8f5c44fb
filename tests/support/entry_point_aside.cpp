#include "entry_point_aside.h"

#include <stdexcept>
#include <string>

#include "wlan_binding.h"

namespace fenmark::test {

void PutEntryPointAside(std::string_view name) {
  WlanFunctionTable &table = g_wlanFunctionTable;
  if (name.empty())
    return;
  if (name == "WlanOpenHandle")
    table.WlanOpenHandle = nullptr;
  else if (name == "WlanCloseHandle")
    table.WlanCloseHandle = nullptr;
  else if (name == "WlanEnumInterfaces")
    table.WlanEnumInterfaces = nullptr;
  else if (name == "WlanGetAvailableNetworkList")
    table.WlanGetAvailableNetworkList = nullptr;
  else if (name == "WlanConnect")
    table.WlanConnect = nullptr;
  else if (name == "WlanDisconnect")
    table.WlanDisconnect = nullptr;
  else if (name == "WlanSetProfile")
    table.WlanSetProfile = nullptr;
  else if (name == "WlanDeleteProfile")
    table.WlanDeleteProfile = nullptr;
  else if (name == "WlanFreeMemory")
    table.WlanFreeMemory = nullptr;
  else
    throw std::invalid_argument("no Native Wifi entry point " + std::string(name));
}

} // namespace fenmark::test
