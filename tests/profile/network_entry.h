// Available-network entries and lists laid out as the service hands them
// out: a header and the entries right behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

inline WLAN_AVAILABLE_NETWORK MakeEntry(const std::u16string &profileName,
                                        DOT11_BSS_TYPE bssType, BOOL connectable,
                                        DWORD flags) {
  WLAN_AVAILABLE_NETWORK entry{};
  profileName.copy(entry.strProfileName, WLAN_MAX_NAME_LENGTH - 1);
  entry.dot11BssType = bssType;
  entry.bNetworkConnectable = connectable;
  entry.dwFlags = flags;
  return entry;
}

class NetworkList {
public:
  explicit NetworkList(const std::vector<WLAN_AVAILABLE_NETWORK> &entries)
      : words_((offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) +
                (entries.size() + 1) * sizeof(WLAN_AVAILABLE_NETWORK)) /
               sizeof(std::uint32_t)) {
    WLAN_AVAILABLE_NETWORK_LIST &list = Get();
    list.dwNumberOfItems = static_cast<DWORD>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
      list.Network[i] = entries[i];
  }

  WLAN_AVAILABLE_NETWORK_LIST &Get() {
    return *reinterpret_cast<WLAN_AVAILABLE_NETWORK_LIST *>(words_.data());
  }

private:
  std::vector<std::uint32_t> words_;
};
