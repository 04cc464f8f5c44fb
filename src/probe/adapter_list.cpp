#include "adapter_list.h"

namespace {

// An adapter that appears between the size query and the read (a VPN that
// connects, a dock that is plugged in) makes the read fail with
// ERROR_BUFFER_OVERFLOW again; the two calls are then made once more.
constexpr int ADAPTER_LIST_ROUNDS = 3;

// One size query and one read. *list is null unless the read succeeded.
ULONG ReadAdapterList(PIP_ADAPTER_INFO *list) {
  *list = nullptr;
  ULONG size = 0;
  const ULONG query = GetAdaptersInfo(nullptr, &size);
  if (query != ERROR_BUFFER_OVERFLOW)
    return query;
  AdapterList block(
      static_cast<PIP_ADAPTER_INFO>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size)));
  if (!block)
    return ERROR_NOT_ENOUGH_MEMORY;
  const ULONG read = GetAdaptersInfo(block.Get(), &size);
  if (read != ERROR_SUCCESS)
    return read;
  *list = block.Release();
  return ERROR_SUCCESS;
}

} // namespace

PIP_ADAPTER_INFO GetAdapterList() {
  PIP_ADAPTER_INFO list = nullptr;
  ULONG result = ERROR_SUCCESS;
  for (int round = 0; round < ADAPTER_LIST_ROUNDS; ++round)
    if ((result = ReadAdapterList(&list)) != ERROR_BUFFER_OVERFLOW)
      break;
  if (!list)
    SetLastError(result);
  return list;
}
