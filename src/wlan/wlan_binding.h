// The Native Wifi API, bound at run time, and its one owner: every call into
// it goes through the functions below, which hold the rule for an entry
// point that the loaded wlanapi.dll lacks (126 where the caller uses the
// result, nothing where it does not).
#pragma once

#include "win32.h"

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
// Tests may put an entry point aside (null it) to stand for a wlanapi.dll
// that lacks it.
extern WlanFunctionTable g_wlanFunctionTable;

// Clears *clientHandle and binds the table on the first successful load.
// A failed load leaves the table unbound so that a later start tries again.
void LoadWlanApi(HANDLE *clientHandle);

// Releases a block through WlanFreeMemory, when both exist.
void FreeWlanBlock(PVOID block);

// Owns one block handed out by the Native Wifi API and releases it once,
// also when an exception leaves its scope.
template <typename Block> class WlanMemoryHolder {
public:
  WlanMemoryHolder() = default;
  WlanMemoryHolder(const WlanMemoryHolder &) = delete;
  WlanMemoryHolder &operator=(const WlanMemoryHolder &) = delete;
  ~WlanMemoryHolder() { FreeWlanBlock(Release()); }

  // Where the API call writes the block's address. The holder must be empty.
  Block **Receive() { return &block_; }
  Block *get() const { return block_; }
  Block *operator->() const { return block_; }
  bool empty() const { return block_ == nullptr; }
  // Gives the block up without releasing it.
  Block *Release() {
    Block *block = block_;
    block_ = nullptr;
    return block;
  }

private:
  Block *block_ = nullptr;
};

using InterfaceListHolder = WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST>;
using NetworkListHolder = WlanMemoryHolder<WLAN_AVAILABLE_NETWORK_LIST>;

// Releases the held block through WlanFreeMemory, if both exist, and leaves
// the holder empty. A second call releases nothing.
template <typename Block> void FreeWlanMemory(WlanMemoryHolder<Block> &holder) {
  FreeWlanBlock(holder.Release());
}

// The client handle of one context: opened by the start and closed, once,
// when the owner that the stop makes of it goes out of scope.
void OpenWlanClient(DWORD *negotiatedVersion, HANDLE *clientHandle);
class WlanClientHandle {
public:
  explicit WlanClientHandle(HANDLE handle) : handle_(handle) {}
  WlanClientHandle(const WlanClientHandle &) = delete;
  WlanClientHandle &operator=(const WlanClientHandle &) = delete;
  ~WlanClientHandle();

private:
  HANDLE handle_;
};

// Whether the loaded API has what a connection request and the creation of
// a profile need, so that a caller can find out before it changes anything.
bool CanConnectProfile();
bool CanSetProfile();

// WlanEnumInterfaces' result, or 126 without the entry point. A block that
// the service hands out with a failure is released here.
DWORD EnumerateInterfaces(HANDLE clientHandle, InterfaceListHolder &interfaces);

// 0 with the interface's list (ad hoc profiles included) in `networks`;
// otherwise 126 (no entry point), the call's own error, or ERROR_INVALID_DATA
// for a success without a list, and `networks` is empty.
DWORD ReadNetworkList(HANDLE clientHandle, const GUID *interfaceGuid,
                      NetworkListHolder &networks);

// WlanDisconnect's result, or 126 without the entry point.
DWORD DisconnectInterface(HANDLE clientHandle, const GUID *interfaceGuid);

// Stores a profile as an all-user profile with default permissions, never
// over an existing one: WlanSetProfile's result, or 126 without it.
DWORD SetProfile(HANDLE clientHandle, const GUID *interfaceGuid, LPCWSTR profileXml);

// Deletes a profile when the entry point exists; the result is not needed.
void DeleteProfile(HANDLE clientHandle, const GUID *interfaceGuid, LPCWSTR profileName);

// Requests a connection in profile mode. 126 when WlanConnect is missing.
DWORD ConnectProfile(const GUID *interfaceGuid, HANDLE clientHandle,
                     LPCWSTR profileName);
