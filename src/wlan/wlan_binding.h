// The Native Wifi API, bound at run time. Every call into it goes through the
// process-wide table below, where a missing entry point is null.
#pragma once

#include "platform/win32.h"

struct WlanFunctionTable {
  HMODULE module = nullptr;
  decltype(&::WlanOpenHandle) WlanOpenHandle = nullptr;
  decltype(&::WlanEnumInterfaces) WlanEnumInterfaces = nullptr;
  decltype(&::WlanDeleteProfile) WlanDeleteProfile = nullptr;
  decltype(&::WlanGetAvailableNetworkList) WlanGetAvailableNetworkList = nullptr;
  decltype(&::WlanConnect) WlanConnect = nullptr;
  decltype(&::WlanDisconnect) WlanDisconnect = nullptr;
  decltype(&::WlanSetProfile) WlanSetProfile = nullptr;
  decltype(&::WlanCloseHandle) WlanCloseHandle = nullptr;
  decltype(&::WlanFreeMemory) WlanFreeMemory = nullptr;
};

// Written only by LoadWlanApi; never reset, and the module is never unloaded.
extern WlanFunctionTable g_wlanFunctionTable;

// Clears *clientHandle and binds the table on the first successful load.
// A failed load leaves the table unbound so that a later start tries again.
void LoadWlanApi(HANDLE *clientHandle);

// Requests a connection in profile mode. 126 when WlanConnect is missing.
DWORD ConnectProfile(const GUID *interfaceGuid, HANDLE clientHandle,
                     LPCWSTR profileName);

// Owns one block handed out by the Native Wifi API and releases it once.
class WlanMemoryHolderBase {
public:
  WlanMemoryHolderBase() = default;
  WlanMemoryHolderBase(const WlanMemoryHolderBase &) = delete;
  WlanMemoryHolderBase &operator=(const WlanMemoryHolderBase &) = delete;
  ~WlanMemoryHolderBase();

  bool empty() const { return block_ == nullptr; }

protected:
  void *block_ = nullptr;
  friend void FreeWlanMemory(WlanMemoryHolderBase &holder);
};

// Releases the held block through WlanFreeMemory, if both exist, and leaves
// the holder empty. A second call releases nothing.
void FreeWlanMemory(WlanMemoryHolderBase &holder);

template <typename Block> class WlanMemoryHolder : public WlanMemoryHolderBase {
public:
  // Where the API call writes the block's address. The holder must be empty.
  Block **Receive() { return reinterpret_cast<Block **>(&block_); }
  Block *get() const { return static_cast<Block *>(block_); }
  Block *operator->() const { return get(); }
};
