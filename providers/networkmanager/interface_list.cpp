/*
 * Answers the interface enumeration: each Wi-Fi device in a fresh snapshot becomes one entry with
 * its GUID, description and state, and the entries are then copied into a single list block for
 * the caller.
 */
#include "interface_list.h"

#include <algorithm>
#include <cstddef>

#include "list_blocks.h"
#include "wide_text.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

// Gives "wlan0 (drv)", or just "wlan0" when the driver is unknown.
std::u16string Description(const WifiDevice &device) {
  std::string text = device.interfaceName;
  if (!device.driver.empty())
    text += " (" + device.driver + ")";
  return Utf8ToUtf16(text);
}

} // namespace

DWORD EnumerateInterfaces(NmBus &bus, PWLAN_INTERFACE_INFO_LIST *list) {
  std::vector<WLAN_INTERFACE_INFO> entries;
  for (const WifiDevice &device : ReadSnapshot(bus).devices) {
    WLAN_INTERFACE_INFO entry{};
    entry.InterfaceGuid = device.guid;
    CopyToField(Description(device), entry.strInterfaceDescription, WLAN_MAX_NAME_LENGTH);
    entry.isState = InterfaceState(device);
    entries.push_back(entry);
  }

  // The offset of InterfaceInfo tells ListBlock where the entries begin; on a null block the
  // caller's pointer stays unwritten.
  auto *block = ListBlock<WLAN_INTERFACE_INFO_LIST>(
      entries, offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo));
  if (!block)
    return ERROR_NOT_ENOUGH_MEMORY;
  *list = block;
  return ERROR_SUCCESS;
}

} // namespace wlanapi
