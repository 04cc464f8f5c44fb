#include "entry_point_aside.h"

#include <stdexcept>
#include <string>

namespace fenmark::test {

namespace {

template <typename Entry> bool Clear(Entry &entry, std::string_view name, std::string_view wanted) {
  if (name != wanted)
    return false;
  entry = nullptr;
  return true;
}

} // namespace

void PutEntryPointAside(WlanFunctionTable &table, std::string_view name) {
  if (name.empty())
    return;
  const bool cleared = Clear(table.WlanOpenHandle, name, "WlanOpenHandle") ||
                       Clear(table.WlanCloseHandle, name, "WlanCloseHandle") ||
                       Clear(table.WlanEnumInterfaces, name, "WlanEnumInterfaces") ||
                       Clear(table.WlanGetAvailableNetworkList, name,
                             "WlanGetAvailableNetworkList") ||
                       Clear(table.WlanQueryInterface, name, "WlanQueryInterface") ||
                       Clear(table.WlanConnect, name, "WlanConnect") ||
                       Clear(table.WlanDisconnect, name, "WlanDisconnect") ||
                       Clear(table.WlanSetProfile, name, "WlanSetProfile") ||
                       Clear(table.WlanDeleteProfile, name, "WlanDeleteProfile") ||
                       Clear(table.WlanFreeMemory, name, "WlanFreeMemory");
  if (!cleared)
    throw std::invalid_argument("no Native Wifi entry point " + std::string(name));
}

WlanFunctionTable SimTable(const void *simModule, std::string_view missing) {
  WlanFunctionTable table =
      BindWlanApi(static_cast<HMODULE>(const_cast<void *>(simModule)));
  PutEntryPointAside(table, missing);
  return table;
}

} // namespace fenmark::test
