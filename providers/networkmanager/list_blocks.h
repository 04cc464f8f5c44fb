// The list blocks handed to the caller: the platform's ..._LIST structures,
// a count and then the entries in place, released by WlanFreeMemory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "memory_blocks.h"

namespace wlanapi {

// A zero-filled block of type List whose entries, at `entriesOffset`
// (offsetof the list's array), are copies of `entries`, with room for one
// entry at least, as the structures declare; its size in *size when asked
// for. Null when memory runs out. Every entry is complete before the block
// exists, so a failure leaves nothing to release.
template <typename List, typename Entry>
List *ListBlock(const std::vector<Entry> &entries, std::size_t entriesOffset,
                std::size_t *size = nullptr) {
  const std::size_t bytes = entriesOffset + sizeof(Entry) * std::max<std::size_t>(entries.size(), 1);
  auto *list = static_cast<List *>(AllocateBlock(bytes));
  if (!list)
    return nullptr;
  list->dwNumberOfItems = static_cast<decltype(list->dwNumberOfItems)>(entries.size());
  std::copy(entries.begin(), entries.end(),
            reinterpret_cast<Entry *>(reinterpret_cast<unsigned char *>(list) + entriesOffset));
  if (size)
    *size = bytes;
  return list;
}

} // namespace wlanapi
