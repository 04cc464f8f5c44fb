// The simulated Native Wifi service: one per process, behind one lock. The
// exported entry points (simwlan_exports.cpp) forward here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "wlan_types.h"
#include "sim_blocks.h"
#include "sim_calllog.h"
#include "sim_model.h"

namespace simwlan {

// Environment: a scenario file loaded at first use, and a state file that is
// read at first use (when it exists; else the scenario is) and written after
// every call that changes the state.
inline constexpr const char *kScenarioEnv = "FENMARK_SIMWLAN_SCENARIO";
inline constexpr const char *kStateFileEnv = "FENMARK_SIMWLAN_STATE_FILE";

// The simulated service's own choices where the facts are silent.
inline constexpr std::size_t kMaxOpenHandles = 64; // more: 1220
inline constexpr DWORD kNotConnectableReason = 0x00510100; // sim's own number

class Service {
public:
  static Service &Instance();

  // Native Wifi entry points, with the platform's parameters.
  DWORD OpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion,
                   PHANDLE clientHandle);
  DWORD CloseHandle(HANDLE clientHandle, PVOID reserved);
  DWORD EnumInterfaces(HANDLE clientHandle, PVOID reserved, PWLAN_INTERFACE_INFO_LIST *list);
  DWORD GetAvailableNetworkList(HANDLE clientHandle, const GUID *interfaceGuid, DWORD flags,
                                PVOID reserved, PWLAN_AVAILABLE_NETWORK_LIST *list);
  DWORD Connect(HANDLE clientHandle, const GUID *interfaceGuid,
                PCWLAN_CONNECTION_PARAMETERS parameters, PVOID reserved);
  DWORD Disconnect(HANDLE clientHandle, const GUID *interfaceGuid, PVOID reserved);
  DWORD SetProfile(HANDLE clientHandle, const GUID *interfaceGuid, DWORD flags,
                   LPCWSTR profileXml, LPCWSTR allUserSecurity, BOOL overwrite,
                   PVOID reserved, DWORD *reasonCode);
  DWORD DeleteProfile(HANDLE clientHandle, const GUID *interfaceGuid, LPCWSTR profileName,
                      PVOID reserved);
  void FreeMemory(PVOID block);
  DWORD QueryInterface(HANDLE clientHandle, const GUID *interfaceGuid, WLAN_INTF_OPCODE opcode,
                       PVOID reserved, PDWORD dataSize, PVOID *data,
                       PWLAN_OPCODE_VALUE_TYPE valueType);

  // Control (simwlan_control.h).
  void Reset();
  void ReloadFromEnvironment();
  int LoadScenarioJson(const char *text);
  int LoadScenarioFile(const char *path);
  const char *LastError();
  const char *StateJson();
  const char *CallLogJson();
  void ClearCallLog();
  std::size_t OutstandingBlocks();
  std::size_t ReleaseFaults();
  std::size_t Settle();

private:
  Service() = default;

  // All of the below run under mutex_.
  // What every call does first: the lazy load, then the connections whose
  // time has come settle.
  void Enter();
  void EnsureInitialized();
  int Replace(const nlohmann::json &scenario);
  void Persist();
  DWORD Finish(nlohmann::json &entry, DWORD result);
  // 87 for a null handle, 6 for one not open, else 0; notes it in the entry.
  DWORD CheckHandle(HANDLE handle, nlohmann::json &entry) const;
  // Index of the interface (-1 unknown or null); notes it in the entry.
  int NoteInterface(const GUID *guid, nlohmann::json &entry) const;
  std::optional<DWORD> InjectedFailure(const char *call, int interfaceIndex);

  DWORD BuildNetworkList(const Interface &itf, DWORD flags, PWLAN_AVAILABLE_NETWORK_LIST *list,
                         nlohmann::json &entry);
  DWORD ConnectProfile(Interface &itf, const std::u16string &name,
                       DOT11_BSS_TYPE requested);

  // Connections under way (sim_connection.cpp).
  // One look at the interface by a caller: a countdown in polls moves on,
  // or, when it has run out, the connection settles.
  void Observe(Interface &itf);
  // Settles every connection whose deadline has passed.
  void SettleDue();
  // Ends the connection under way (or the busy state) as the outcome says;
  // true when the interface changed.
  bool SettleInterface(Interface &itf);
  // Joins the profile's network, forming it if it is ad hoc; leaves when
  // that cannot be done.
  void Join(Interface &itf, const Profile &profile);

  // The answers of WlanQueryInterface (sim_query.cpp); each hands out a block.
  DWORD AnswerQuery(const Interface &itf, int index, WLAN_INTF_OPCODE opcode, DWORD &bytes,
                    PVOID &block, nlohmann::json &entry);
  std::mutex mutex_;
  bool initialized_ = false;
  bool dirty_ = false;
  State state_;
  std::map<HANDLE, std::uint64_t> handles_; // open handles and their numbers
  std::uint64_t handlesIssued_ = 0; // numbers in the log: from 1 after a reset
  std::uint64_t handleValues_ = 0;  // never reset: a stale handle stays unknown
  BlockLedger blocks_;
  CallLog log_;
  std::string lastError_;
  std::string stateSnapshot_;
  std::string logSnapshot_;
};

} // namespace simwlan
