// The one owner of the Native Wifi service for one context: the entry points
// it was handed, the client handle it opened, and every block the service
// hands out. Reads come back as values (wlan_records.h); each block is
// released as soon as it has been copied. An entry point that the table
// lacks gives FENMARK_API_NOT_AVAILABLE (126) in place of its result.
#pragma once

#include <vector>

#include "fenmark/fenmark.h"

#include "win32.h"
#include "wlan_api.h"
#include "wlan_records.h"

class WlanService {
public:
  // Opens a client handle for API version 2. Its result is not examined: a
  // failed open leaves no handle, and every later call reports its own
  // error.
  explicit WlanService(const WlanFunctionTable &api);
  ~WlanService();
  WlanService(const WlanService &) = delete;
  WlanService &operator=(const WlanService &) = delete;

  // The version that the service negotiated; 0 without a handle.
  DWORD NegotiatedVersion() const { return negotiatedVersion_; }

  // Whether the bound API has what a request needs, so that a caller can
  // find out before it changes anything.
  bool CanConnect() const { return api_.WlanConnect != nullptr; }
  bool CanSetProfile() const { return api_.WlanSetProfile != nullptr; }
  bool CanQuery() const { return api_.WlanQueryInterface != nullptr; }

  // The enabled wireless interfaces, in the service's order.
  DWORD ReadInterfaces(std::vector<WlanInterface> &interfaces);
  // The interface's available networks, ad hoc profiles included also when
  // their network is out of range. A success without a list is
  // ERROR_INVALID_DATA.
  DWORD ReadNetworks(const GUID &interfaceGuid, WlanNetworks &networks);
  // current_connection. A disconnected interface answers
  // ERROR_INVALID_STATE on the platform.
  DWORD QueryConnection(const GUID &interfaceGuid, WlanConnection &connection);
  // supported_adhoc_auth_cipher_pairs: what the driver can do in ad hoc mode.
  DWORD QueryAdhocPairs(const GUID &interfaceGuid, WlanAuthCipherPairs &pairs);

  DWORD Disconnect(const GUID &interfaceGuid);
  // As an all-user profile with default permissions, never over an
  // existing one.
  DWORD SetProfile(const GUID &interfaceGuid, LPCWSTR profileXml);
  // A connection request in profile mode. The service completes it later.
  DWORD Connect(const GUID &interfaceGuid, LPCWSTR profileName);
  DWORD DeleteProfile(const GUID &interfaceGuid, LPCWSTR profileName);

private:
  template <typename Block> class Owned;
  template <typename Block>
  DWORD Query(const GUID &interfaceGuid, WLAN_INTF_OPCODE opcode, DWORD &size,
              Owned<Block> &data);
  void Free(PVOID block) const;

  WlanFunctionTable api_;
  DWORD negotiatedVersion_ = 0;
  HANDLE clientHandle_ = nullptr;
};
