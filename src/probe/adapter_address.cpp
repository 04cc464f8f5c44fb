/*
 * Walks IP Helper's linked lists, adapters and then each one's addresses, stopping at the first
 * assigned address.
 */
#include "adapter_address.h"

#include <cstring>

namespace {

bool IsAssigned(const IP_ADDR_STRING &entry) {
  return entry.IpAddress.String[0] != '\0' && std::strcmp(entry.IpAddress.String, "0.0.0.0") != 0;
}

} // namespace

bool HasIpv4Address(const IP_ADAPTER_INFO &adapter) {
  // The first entry is embedded in the adapter; further addresses hang off its Next pointer.
  for (const IP_ADDR_STRING *entry = &adapter.IpAddressList; entry; entry = entry->Next)
    if (IsAssigned(*entry))
      return true;
  return false;
}

bool NoAdapterHasIpv4Address(const IP_ADAPTER_INFO *adapters, DWORD listError) {
  // Only a null list makes listError count.
  if (!adapters)
    return listError == ERROR_NO_DATA;
  for (const IP_ADAPTER_INFO *adapter = adapters; adapter; adapter = adapter->Next)
    if (HasIpv4Address(*adapter))
      return false;
  return true;
}
