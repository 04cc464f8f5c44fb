#include "interface_list.h"

#include <algorithm>
#include <cstddef>

#include "memory_blocks.h"
#include "wide_text.h"
#include "wifi_devices.h"

namespace wlanapi {

namespace {

std::u16string Description(const WifiDevice &device) {
  std::string text = device.interfaceName;
  if (!device.driver.empty())
    text += " (" + device.driver + ")";
  return Utf8ToUtf16(text);
}

} // namespace

DWORD EnumerateInterfaces(NmBus &bus, PWLAN_INTERFACE_INFO_LIST *list) {
  // Every entry is complete before the block exists, so a failing read
  // leaves nothing to release.
  std::vector<WLAN_INTERFACE_INFO> entries;
  for (const WifiDevice &device : ReadSnapshot(bus).devices) {
    WLAN_INTERFACE_INFO entry{};
    entry.InterfaceGuid = device.guid;
    CopyToField(Description(device), entry.strInterfaceDescription, WLAN_MAX_NAME_LENGTH);
    entry.isState = InterfaceState(device);
    entries.push_back(entry);
  }

  const std::size_t size = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) +
                           sizeof(WLAN_INTERFACE_INFO) * std::max<std::size_t>(entries.size(), 1);
  auto *block = static_cast<PWLAN_INTERFACE_INFO_LIST>(AllocateBlock(size));
  if (!block)
    return ERROR_NOT_ENOUGH_MEMORY;
  block->dwNumberOfItems = static_cast<DWORD>(entries.size());
  block->dwIndex = 0;
  std::copy(entries.begin(), entries.end(), block->InterfaceInfo);
  *list = block;
  return ERROR_SUCCESS;
}

} // namespace wlanapi
