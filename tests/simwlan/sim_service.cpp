// Behaviour of each Native Wifi call in the simulated service. Results follow
// the platform facts; where the facts are silent, the choice is marked as the
// simulated service's own.
#include "sim_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

#include "sim_profile.h"
#include "sim_scenario.h"
#include "sim_text.h"

namespace simwlan {

using nlohmann::json;

namespace {

// An empty variable counts as unset, so a file can be switched off by setting its variable to
// nothing.
const char *Env(const char *name) {
  const char *value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Handles are opaque values that point nowhere.
HANDLE HandleValue(std::uint64_t number) {
  // Steps of 16 keep the values distinct and different from null: number 1 gives 0x51570010 and
  // number 2 gives 0x51570020. They serve as keys of handles_ and must not be dereferenced.
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x5157'0000u + number * 16));
}

// The field is counted, not terminated: uSSIDLength tells how many bytes are meaningful, and an
// empty SSID gives 0.
void FillSsid(DOT11_SSID &field, const std::string &ssid) {
  std::size_t n = std::min<std::size_t>(ssid.size(), DOT11_SSID_MAX_LENGTH);
  field.uSSIDLength = static_cast<ULONG>(n);
  std::memcpy(field.ucSSID, ssid.data(), n);
}

// The members of an entry that the library does not read get plain values:
// one PHY type (unknown), open authentication, no cipher.
void FillCommon(WLAN_AVAILABLE_NETWORK &entry) {
  entry.uNumberOfPhyTypes = 1;
  entry.dot11PhyTypes[0] = dot11_phy_type_unknown;
  entry.bMorePhyTypes = FALSE;
  entry.dot11DefaultAuthAlgorithm = DOT11_AUTH_ALGO_80211_OPEN;
  entry.dot11DefaultCipherAlgorithm = DOT11_CIPHER_ALGO_NONE;
}

} // namespace

// One object serves the whole process. The language makes its creation on first use thread-safe;
// after that the entry points take mutex_ themselves.
Service &Service::Instance() {
  // Never destroyed: the library may call in while the process exits.
  static Service *service = new Service;
  return *service;
}

// ---------------------------------------------------------------- plumbing

void Service::Enter() {
  // Called right after mutex_ is taken. The state must be loaded before anything in it can settle,
  // and settling here lets the call that follows see connections whose time has come.
  EnsureInitialized();
  SettleDue();
}

void Service::EnsureInitialized() {
  if (initialized_)
    return;
  // Set before the load, so that a scenario that cannot be read is tried once and not again on
  // each later call.
  initialized_ = true;
  const char *stateFile = Env(kStateFileEnv);
  const char *scenario = Env(kScenarioEnv);
  std::error_code ec;
  try {
    // An existing state file wins over the scenario, since it holds what an earlier process left
    // behind and the scenario is just the starting point. A state file that is named but not there
    // yet is no error.
    if (stateFile && std::filesystem::exists(stateFile, ec))
      state_ = ParseScenario(ReadJsonFile(stateFile));
    else if (scenario)
      state_ = ParseScenario(ReadJsonFile(scenario));
  } catch (const std::exception &e) {
    // The calls go on with a default state. They have no way to report a bad scenario, so the
    // message is kept for LastError and also printed.
    lastError_ = e.what();
    state_ = State{};
    std::fprintf(stderr, "simwlan: %s\n", e.what());
  }
  if (stateFile) {
    dirty_ = true; // so that the file exists from the first use on
    Persist();
  }
}

// Writes the whole state, but only when something marked it as changed, so calls that alter
// nothing leave the file alone. The caller must hold mutex_.
void Service::Persist() {
  if (!dirty_)
    return;
  // Cleared before the write. A write that fails is reported on stderr and is not repeated until
  // the next change.
  dirty_ = false;
  const char *stateFile = Env(kStateFileEnv);
  if (!stateFile)
    return;
  json state = StateToJson(state_, handles_.size());
  state.erase("openHandles"); // means nothing to another process
  if (!WriteJsonFile(stateFile, state))
    std::fprintf(stderr, "simwlan: cannot write the state file %s\n", stateFile);
}

// The entry points end here on success and refusal alike, which gives each call one log entry and
// puts its changes in the state file before the caller sees the result. Refused calls need the
// Persist too, since Enter may have settled a connection. The entry is moved away and must not be
// used afterwards.
DWORD Service::Finish(json &entry, DWORD result) {
  log_.Commit(std::move(entry), result);
  Persist();
  return result;
}

// Logs a null handle as 0, an unknown or closed one as -1, and an open one by its number of issue,
// 1 for the first. The log thus does not depend on handle values. Callers rely on 87 meaning a
// null handle and nothing else.
DWORD Service::CheckHandle(HANDLE handle, json &entry) const {
  if (!handle) {
    entry["handle"] = 0;
    return ERROR_INVALID_PARAMETER;
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) {
    entry["handle"] = -1;
    return ERROR_INVALID_HANDLE;
  }
  entry["handle"] = it->second;
  return ERROR_SUCCESS;
}

// Records the interface but refuses nothing: a negative result is judged by the caller, after the
// handle and the arguments. The log shows the index, or a negative number when the GUID is null or
// unknown.
int Service::NoteInterface(const GUID *guid, json &entry) const {
  if (!guid) {
    entry["interface"] = -1;
    entry["interfaceGuidNull"] = true;
    return -1;
  }
  int index = state_.FindInterface(*guid);
  entry["interface"] = index;
  entry["interfaceGuid"] = GuidToString(*guid);
  return index;
}

// Returns the error of the first listed failure that matches and still has firings left. Calls
// that concern no single interface pass -1 and so match just the failures without an index. With
// skip 1 and times 2, the first matching call goes through, the second and third fail, and the
// entry is then removed.
std::optional<DWORD> Service::InjectedFailure(const char *call, int interfaceIndex) {
  for (auto it = state_.failures.begin(); it != state_.failures.end(); ++it) {
    if (it->call != call)
      continue;
    if (it->interfaceIndex >= 0 && it->interfaceIndex != interfaceIndex)
      continue;
    // Skipping does not end the search: a later entry for the same call may still fire in the same
    // pass, after the entries ahead of it have counted down.
    if (it->skip > 0) {
      --it->skip;
      dirty_ = true;
      continue;
    }
    // Copied first because the erase below may destroy the entry. Erasing inside the loop is
    // possible because the function returns without using the iterator again.
    DWORD error = it->error;
    // A negative times matches neither branch, is not counted down, and so fails each matching
    // call without end.
    if (it->times > 0 && --it->times == 0)
      state_.failures.erase(it);
    else if (it->times == 0)
      continue; // spent (a scenario may say 0 times)
    dirty_ = true;
    return error;
  }
  return std::nullopt;
}

// ------------------------------------------------------------ entry points

DWORD Service::OpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion,
                          PHANDLE clientHandle) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanOpenHandle");
  entry["clientVersion"] = clientVersion;
  entry["reservedNull"] = reserved == nullptr;
  // Client version 0 is refused with 87: the sim's own choice.
  if (reserved || !negotiatedVersion || !clientHandle || clientVersion == 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (auto error = InjectedFailure("WlanOpenHandle", -1))
    return Finish(entry, *error);
  // Counts the handles open now, not those ever issued, so closing one makes room for another.
  if (handles_.size() >= kMaxOpenHandles)
    return Finish(entry, ERROR_REMOTE_SESSION_LIMIT_EXCEEDED);
  // Two counters on purpose: handlesIssued_ is the number shown in the log and starts over on
  // Reset, while handleValues_ runs on. A handle from before a Reset therefore does not equal one
  // issued after it and is reported as invalid.
  std::uint64_t number = ++handlesIssued_;
  HANDLE handle = HandleValue(++handleValues_);
  handles_[handle] = number;
  *clientHandle = handle;
  *negotiatedVersion = std::min(clientVersion, state_.negotiatedVersion);
  entry["handle"] = number;
  // The lower of the two versions: a client asking for 3 from a service at 2 gets 2, and one
  // asking for 1 gets 1.
  entry["negotiatedVersion"] = *negotiatedVersion;
  return Finish(entry, ERROR_SUCCESS);
}

DWORD Service::CloseHandle(HANDLE clientHandle, PVOID reserved) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanCloseHandle");
  entry["reservedNull"] = reserved == nullptr;
  DWORD check = CheckHandle(clientHandle, entry);
  // The reserved argument outranks an unknown handle: a closed handle with a non-null reserved
  // gives 87, not 6.
  if (check == ERROR_INVALID_PARAMETER || reserved)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  if (auto error = InjectedFailure("WlanCloseHandle", -1))
    return Finish(entry, *error);
  // A second close with the same value finds nothing and gives 6. Blocks handed out under the
  // handle stay in the ledger and still have to be released.
  handles_.erase(clientHandle);
  return Finish(entry, ERROR_SUCCESS);
}

DWORD Service::EnumInterfaces(HANDLE clientHandle, PVOID reserved,
                              PWLAN_INTERFACE_INFO_LIST *list) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanEnumInterfaces");
  entry["reservedNull"] = reserved == nullptr;
  DWORD check = CheckHandle(clientHandle, entry);
  if (check == ERROR_INVALID_PARAMETER || reserved || !list)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  // All interfaces are observed, because the answer shows the state of each. This precedes the
  // injected failure, so a call that is made to fail has observed them too.
  for (Interface &itf : state_.interfaces)
    Observe(itf);
  if (auto error = InjectedFailure("WlanEnumInterfaces", -1))
    return Finish(entry, *error); // no block handed out
  std::size_t count = state_.interfaces.size();
  // The platform type declares its array with one element, so there is room for at least one. No
  // interfaces and one interface give the same size, and dwNumberOfItems tells them apart.
  std::size_t bytes = offsetof(WLAN_INTERFACE_INFO_LIST, InterfaceInfo) +
                      std::max<std::size_t>(count, 1) * sizeof(WLAN_INTERFACE_INFO);
  std::uint64_t id = 0;
  auto *block = static_cast<PWLAN_INTERFACE_INFO_LIST>(blocks_.HandOut(bytes, "interfaceList", id));
  block->dwNumberOfItems = static_cast<DWORD>(count);
  block->dwIndex = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Interface &itf = state_.interfaces[i];
    WLAN_INTERFACE_INFO &info = block->InterfaceInfo[i];
    info.InterfaceGuid = itf.guid;
    CopyToField(itf.description, info.strInterfaceDescription, WLAN_MAX_NAME_LENGTH);
    info.isState = itf.state;
  }
  *list = block;
  entry["blockId"] = id;
  entry["items"] = count;
  return Finish(entry, ERROR_SUCCESS);
}

DWORD Service::GetAvailableNetworkList(HANDLE clientHandle, const GUID *interfaceGuid,
                                       DWORD flags, PVOID reserved,
                                       PWLAN_AVAILABLE_NETWORK_LIST *list) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanGetAvailableNetworkList");
  entry["flags"] = flags;
  entry["reservedNull"] = reserved == nullptr;
  int index = NoteInterface(interfaceGuid, entry);
  DWORD check = CheckHandle(clientHandle, entry);
  // Any bit beyond these two is refused, so flags of 3 pass and flags of 4 give 87.
  constexpr DWORD kKnownFlags = WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES |
                                WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_MANUAL_HIDDEN_PROFILES;
  if (check == ERROR_INVALID_PARAMETER || !interfaceGuid || reserved || !list ||
      (flags & ~kKnownFlags) != 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  // An unknown interface: 87 (the facts name no number for it; our choice).
  if (index < 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  Interface &itf = state_.interfaces[static_cast<std::size_t>(index)];
  Observe(itf);
  if (auto error = InjectedFailure("WlanGetAvailableNetworkList", index))
    return Finish(entry, *error); // no block handed out
  // The entry goes to both functions by reference. The argument is evaluated before Finish runs,
  // so blockId and items are in the entry by the time it is committed.
  return Finish(entry, BuildNetworkList(itf, flags, list, entry));
}

// Gathers the entries in a vector first, because their number is known only after networks and
// profiles have been matched, and then takes a single block of the right size. The scenario's
// verbatim list, if there is one, replaces the matching altogether.
DWORD Service::BuildNetworkList(const Interface &itf, DWORD flags,
                                PWLAN_AVAILABLE_NETWORK_LIST *list, json &entry) {
  std::vector<WLAN_AVAILABLE_NETWORK> entries;
  auto add = [&](const std::string &ssid, DOT11_BSS_TYPE type, const Profile *profile,
                 bool inRange, bool connectable, bool security, std::uint32_t signal) {
    // Zeroed, so an entry without a profile keeps an empty strProfileName and dwFlags of 0.
    WLAN_AVAILABLE_NETWORK n{};
    FillCommon(n);
    if (profile)
      CopyToField(profile->name, n.strProfileName, WLAN_MAX_NAME_LENGTH);
    FillSsid(n.dot11Ssid, ssid);
    n.dot11BssType = type;
    // A count of 0 marks a profile that is listed although its network is not in range.
    n.uNumberOfBssids = inRange ? 1 : 0;
    n.bNetworkConnectable = connectable ? TRUE : FALSE;
    n.wlanNotConnectableReason = connectable ? 0 : kNotConnectableReason;
    n.wlanSignalQuality = std::min<std::uint32_t>(signal, 100);
    n.bSecurityEnabled = security ? TRUE : FALSE;
    if (profile) {
      n.dwFlags |= WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
      // Joining is not being on: the mark comes with the connection.
      if (profile->name == itf.connectedProfile && itf.IsOn())
        n.dwFlags |= WLAN_AVAILABLE_NETWORK_CONNECTED;
    }
    entries.push_back(n);
  };

  if (itf.availableNetworks) {
    // Verbatim, whatever the rest of the state says.
    for (const VerbatimEntry &v : *itf.availableNetworks) {
      WLAN_AVAILABLE_NETWORK n{};
      FillCommon(n);
      CopyToFieldVerbatim(v.profileName, n.strProfileName, WLAN_MAX_NAME_LENGTH);
      FillSsid(n.dot11Ssid, v.ssid);
      n.dot11BssType = v.bssType;
      n.uNumberOfBssids = 1;
      n.bNetworkConnectable = v.connectable ? TRUE : FALSE;
      n.wlanNotConnectableReason = v.notConnectableReason;
      // Not capped, unlike in the entries that are worked out: a signal of 150 in the scenario is
      // handed out as 150.
      n.wlanSignalQuality = v.signal;
      n.bSecurityEnabled = v.security ? TRUE : FALSE;
      n.dwFlags = v.flags;
      entries.push_back(n);
    }
  } else {
    // One entry per profile of a network in range; one entry without a
    // profile for a network in range that has none.
    for (const Network &net : itf.networks) {
      // SSID and BSS type must both agree for a profile to count. Two matching profiles give two
      // entries, and a profile of the same SSID but the other type leaves the network listed
      // without one.
      bool profiled = false;
      for (const Profile &p : itf.profiles)
        if (p.ssid == net.ssid && p.bssType == net.bssType) {
          // Security and signal are the network's, not the profile's, so a mismatch between the
          // two shows in the list as the network has it.
          add(net.ssid, net.bssType, &p, true, net.connectable, net.security, net.signal);
          profiled = true;
        }
      if (!profiled)
        add(net.ssid, net.bssType, nullptr, true, net.connectable, net.security, net.signal);
    }
    // Ad hoc profiles out of range. They are listed as connectable: this
    // station can form an IBSS network by itself, so a connection with such a
    // profile succeeds without any peer in range (which is what the library
    // relies on when it finds its own network listed before it connects).
    if (flags & WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES)
      for (const Profile &p : itf.profiles)
        if (p.bssType == dot11_BSS_type_independent &&
            !itf.FindNetwork(p.ssid, dot11_BSS_type_independent))
          add(p.ssid, p.bssType, &p, false, true, p.security, 0);
    // WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_MANUAL_HIDDEN_PROFILES is accepted
    // and adds nothing: the sim keeps no hidden-network profiles apart.
  }

  // An empty result still gets a block, with room for one entry, so the caller can read a count of
  // 0 and has something to release.
  std::size_t bytes = offsetof(WLAN_AVAILABLE_NETWORK_LIST, Network) +
                      std::max<std::size_t>(entries.size(), 1) * sizeof(WLAN_AVAILABLE_NETWORK);
  std::uint64_t id = 0;
  auto *block = static_cast<PWLAN_AVAILABLE_NETWORK_LIST>(blocks_.HandOut(bytes, "networkList", id));
  block->dwNumberOfItems = static_cast<DWORD>(entries.size());
  block->dwIndex = 0;
  // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
  if (!entries.empty())
    std::memcpy(block->Network, entries.data(), entries.size() * sizeof(WLAN_AVAILABLE_NETWORK));
  *list = block;
  entry["blockId"] = id;
  entry["items"] = entries.size();
  return ERROR_SUCCESS;
}

DWORD Service::Connect(HANDLE clientHandle, const GUID *interfaceGuid,
                       PCWLAN_CONNECTION_PARAMETERS parameters, PVOID reserved) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanConnect");
  entry["reservedNull"] = reserved == nullptr;
  int index = NoteInterface(interfaceGuid, entry);
  std::u16string name;
  // Logged ahead of all checks, so a refused request still shows what was asked. A null parameters
  // pointer is caught here because the fields are read before the arguments are judged.
  if (parameters) {
    entry["connectionMode"] = static_cast<DWORD>(parameters->wlanConnectionMode);
    entry["bssType"] = static_cast<DWORD>(parameters->dot11BssType);
    entry["connectionFlags"] = parameters->dwFlags;
    entry["ssidNull"] = parameters->pDot11Ssid == nullptr;
    entry["bssidListNull"] = parameters->pDesiredBssidList == nullptr;
    if (parameters->strProfile) {
      name = ReadWide(parameters->strProfile);
      entry["profileName"] = ToUtf8(name);
    } else {
      entry["profileNameNull"] = true;
    }
  } else {
    entry["parametersNull"] = true;
  }
  DWORD check = CheckHandle(clientHandle, entry);
  if (check == ERROR_INVALID_PARAMETER || !interfaceGuid || !parameters || reserved)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  if (index < 0) // unknown interface: 87, our choice
    return Finish(entry, ERROR_INVALID_PARAMETER);
  // Profile mode only. temporary_profile is valid on the platform but the sim
  // does not support it (87); the discovery modes are not simulated either,
  // and auto and invalid are 87 as on the platform.
  if (parameters->wlanConnectionMode != wlan_connection_mode_profile)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  // The name must fit the platform's field of 256 units with its terminator, so 255 units pass and
  // 256 do not.
  if (!parameters->strProfile || name.empty() || name.size() >= WLAN_MAX_NAME_LENGTH)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  DOT11_BSS_TYPE requested = parameters->dot11BssType;
  if (requested != dot11_BSS_type_infrastructure && requested != dot11_BSS_type_independent &&
      requested != dot11_BSS_type_any)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (auto error = InjectedFailure("WlanConnect", index))
    return Finish(entry, *error);
  return Finish(entry, ConnectProfile(state_.interfaces[static_cast<std::size_t>(index)], name,
                                      requested));
}

// Success means that the request was accepted, not that the connection stands; how the joining
// ends shows later in the interface's state. Both refusals return before Leave, so a request that
// is turned down does not disturb the present connection.
DWORD Service::ConnectProfile(Interface &itf, const std::u16string &wideName,
                              DOT11_BSS_TYPE requested) {
  std::string name = ToUtf8(wideName);
  const Profile *found = itf.FindProfile(name);
  // A missing profile: the facts leave the result open; the simulated
  // service's own choice is 1168 (not found).
  if (!found)
    return ERROR_NOT_FOUND;
  // The BSS type asked for must be the profile's, or any.
  if (requested != dot11_BSS_type_any && requested != found->bssType)
    return ERROR_INVALID_PARAMETER;
  // The platform completes the connection later, and so does the sim: the
  // interface leaves what it was on and joins the profile, which settles
  // after the delay (at once by default), as the outcome says.
  itf.Leave();
  dirty_ = true;
  itf.state = wlan_interface_state_associating;
  // found points into itf.profiles and is read here after Leave has run, so Leave must not add or
  // remove profiles.
  itf.connectedProfile = found->name;
  Delay delay = state_.DelayOf(itf);
  // With an amount of 0 the connection settles within this call, and the caller does not get to
  // see the associating state. With polls: 2 the interface stays associating with a countdown, and
  // a later call brings it to its end.
  if (delay.amount == 0)
    SettleInterface(itf);
  else
    itf.pending = StartCountdown(delay);
  return ERROR_SUCCESS;
}

DWORD Service::Disconnect(HANDLE clientHandle, const GUID *interfaceGuid, PVOID reserved) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanDisconnect");
  entry["reservedNull"] = reserved == nullptr;
  int index = NoteInterface(interfaceGuid, entry);
  DWORD check = CheckHandle(clientHandle, entry);
  if (check == ERROR_INVALID_PARAMETER || !interfaceGuid || reserved)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  if (index < 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (auto error = InjectedFailure("WlanDisconnect", index))
    return Finish(entry, *error);
  // Already disconnected: the facts are silent; the sim succeeds.
  state_.interfaces[static_cast<std::size_t>(index)].Leave();
  // Set without asking whether Leave changed anything; at worst the same state is written once
  // more.
  dirty_ = true;
  return Finish(entry, ERROR_SUCCESS);
}

DWORD Service::SetProfile(HANDLE clientHandle, const GUID *interfaceGuid, DWORD flags,
                          LPCWSTR profileXml, LPCWSTR allUserSecurity, BOOL overwrite,
                          PVOID reserved, DWORD *reasonCode) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanSetProfile");
  entry["flags"] = flags;
  entry["overwrite"] = overwrite != FALSE;
  entry["securityNull"] = allUserSecurity == nullptr;
  entry["reservedNull"] = reserved == nullptr;
  entry["reasonCodeNull"] = reasonCode == nullptr;
  int index = NoteInterface(interfaceGuid, entry);
  std::string xml;
  if (profileXml) {
    // Converted once, so the text in the log is the very text that is checked and stored.
    xml = ToUtf8(ReadWide(profileXml));
    entry["profileXml"] = xml;
  } else {
    entry["profileXmlNull"] = true;
  }
  // Written before the checks, so a refusal with 87 does not leave an old reason in the caller's
  // variable. Just a rejected document replaces it.
  if (reasonCode)
    *reasonCode = kProfileOk;
  DWORD check = CheckHandle(clientHandle, entry);
  // Flags: only 0 (all-user) is simulated; anything else is 87 (our choice).
  if (check == ERROR_INVALID_PARAMETER || !interfaceGuid || !profileXml || reserved ||
      !reasonCode || flags != 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  if (index < 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (auto error = InjectedFailure("WlanSetProfile", index))
    return Finish(entry, *error);
  ProfileCheck checked = CheckProfileDocument(xml);
  if (checked.reason != kProfileOk) {
    *reasonCode = checked.reason;
    // The caller gets the number alone; the readable explanation goes to the log, where a test can
    // find it.
    entry["reasonCode"] = checked.reason;
    entry["reasonText"] = checked.why;
    return Finish(entry, ERROR_BAD_PROFILE);
  }
  entry["reasonCode"] = 0;
  // The suffix joins the name before the lookup, so overwriting and 183 are decided by the stored
  // name. The xml keeps the name from the document. The logged storedAs is the name to pass to
  // WlanConnect or WlanDeleteProfile.
  if (checked.profile.bssType == dot11_BSS_type_independent)
    checked.profile.name += state_.AdhocSuffix();
  entry["storedAs"] = checked.profile.name;
  Interface &itf = state_.interfaces[static_cast<std::size_t>(index)];
  // The document is stored as it came; the platform would encrypt a clear
  // key, which nothing here can observe.
  if (Profile *existing = itf.FindProfile(checked.profile.name)) {
    // The flag matters only when the name is taken. Replacing keeps the profile's place in the
    // list and does not end a connection made through it.
    if (!overwrite)
      return Finish(entry, ERROR_ALREADY_EXISTS);
    *existing = checked.profile;
  } else {
    itf.profiles.push_back(checked.profile);
  }
  dirty_ = true;
  return Finish(entry, ERROR_SUCCESS);
}

DWORD Service::DeleteProfile(HANDLE clientHandle, const GUID *interfaceGuid,
                             LPCWSTR profileName, PVOID reserved) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanDeleteProfile");
  entry["reservedNull"] = reserved == nullptr;
  int index = NoteInterface(interfaceGuid, entry);
  std::string name;
  if (profileName) {
    // Stored names are UTF-8 as well, so after this conversion a plain comparison decides.
    name = ToUtf8(ReadWide(profileName));
    entry["profileName"] = name;
  } else {
    entry["profileNameNull"] = true;
  }
  DWORD check = CheckHandle(clientHandle, entry);
  if (check == ERROR_INVALID_PARAMETER || !interfaceGuid || !profileName || reserved)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (check != ERROR_SUCCESS)
    return Finish(entry, check);
  if (index < 0)
    return Finish(entry, ERROR_INVALID_PARAMETER);
  if (auto error = InjectedFailure("WlanDeleteProfile", index))
    return Finish(entry, *error);
  Interface &itf = state_.interfaces[static_cast<std::size_t>(index)];
  // Case-sensitive, as the platform's store is. An empty name finds nothing.
  auto it = std::find_if(itf.profiles.begin(), itf.profiles.end(),
                         [&](const Profile &p) { return p.name == name; });
  if (it == itf.profiles.end())
    return Finish(entry, ERROR_NOT_FOUND);
  // Deleting the profile that the interface is connected through drops the
  // connection (the sim's choice).
  if (itf.connectedProfile == name)
    itf.Leave();
  // The iterator was found before Leave and is used after it, so this too needs Leave to keep its
  // hands off the profile list.
  itf.profiles.erase(it);
  dirty_ = true;
  return Finish(entry, ERROR_SUCCESS);
}

void Service::FreeMemory(PVOID block) {
  std::lock_guard lock(mutex_);
  Enter();
  json entry = CallLog::Begin("WlanFreeMemory");
  // The ledger's findings go into the log as id, kind and fault, because the call has no result
  // that could carry them.
  BlockLedger::Release release = blocks_.TakeBack(block);
  entry["blockNull"] = block == nullptr;
  if (release.id)
    entry["blockId"] = release.id;
  if (!release.kind.empty())
    entry["blockKind"] = release.kind;
  if (!release.fault.empty())
    entry["fault"] = release.fault;
  Finish(entry, ERROR_SUCCESS); // no result: logged as 0
}

// ----------------------------------------------------------------- control

void Service::Reset() {
  std::lock_guard lock(mutex_);
  state_ = State{};
  handles_.clear();
  handlesIssued_ = 0;
  blocks_.Reset();
  log_.Clear();
  lastError_.clear();
  // Nothing is written here: the state file keeps its content until a later call changes the
  // state.
  dirty_ = false;
  initialized_ = true; // the control interface wins over the environment
}

void Service::ReloadFromEnvironment() {
  // Reset takes mutex_ itself, so it has to run before the lock below. The load is put off until
  // the next call that passes through Enter, which reads the variables as they are then.
  Reset();
  std::lock_guard lock(mutex_);
  initialized_ = false;
}

// The caller must hold mutex_. ParseScenario throws before the assignment, so a bad scenario
// leaves the present state as it was and gives 2. Open handles, blocks and the log stay as they
// are on success as well.
int Service::Replace(const json &scenario) {
  try {
    state_ = ParseScenario(scenario);
  } catch (const std::exception &e) {
    lastError_ = e.what();
    return 2;
  }
  // A scenario loaded this way counts as initialization; otherwise the next Enter would replace it
  // with the one from the environment.
  initialized_ = true;
  lastError_.clear();
  dirty_ = true;
  Persist();
  return 0;
}

// Gives 0 on success, 1 for null or for text that is not JSON, and 2 when the JSON is not a valid
// scenario. Comments in the text are allowed.
int Service::LoadScenarioJson(const char *text) {
  std::lock_guard lock(mutex_);
  if (!text) {
    lastError_ = "null scenario text";
    return 1;
  }
  json parsed = json::parse(text, nullptr, false, true);
  if (parsed.is_discarded()) {
    lastError_ = "scenario: not valid JSON";
    return 1;
  }
  return Replace(parsed);
}

int Service::LoadScenarioFile(const char *path) {
  std::lock_guard lock(mutex_);
  if (!path) {
    lastError_ = "null scenario path";
    return 1;
  }
  // Replace deals with a bad scenario itself and gives 2, so the handler here serves ReadJsonFile:
  // a file that cannot be opened or parsed gives 1.
  try {
    json parsed = ReadJsonFile(path);
    return Replace(parsed);
  } catch (const std::exception &e) {
    lastError_ = e.what();
    return 1;
  }
}

// The pointer leads into lastError_ and holds until a later load or Reset changes the string, so a
// caller that needs the message longer must copy it.
const char *Service::LastError() {
  std::lock_guard lock(mutex_);
  return lastError_.c_str();
}

// Passing through Enter means that asking for the state also loads it on first use and settles
// what is due. The text stays in stateSnapshot_ and holds until the next call of this method.
const char *Service::StateJson() {
  std::lock_guard lock(mutex_);
  Enter();
  Persist(); // a connection may have settled just now
  stateSnapshot_ = StateToJson(state_, handles_.size()).dump(-1, ' ', false, json::error_handler_t::replace);
  return stateSnapshot_.c_str();
}

// Does not go through Enter, so reading the log neither loads a scenario nor settles a connection.
// Its buffer is separate from the one of StateJson, and both texts can be held at the same time.
const char *Service::CallLogJson() {
  std::lock_guard lock(mutex_);
  logSnapshot_ = log_.Entries().dump(-1, ' ', false, json::error_handler_t::replace);
  return logSnapshot_.c_str();
}

void Service::ClearCallLog() {
  std::lock_guard lock(mutex_);
  log_.Clear();
}

std::size_t Service::OutstandingBlocks() {
  std::lock_guard lock(mutex_);
  return blocks_.Outstanding();
}

std::size_t Service::ReleaseFaults() {
  std::lock_guard lock(mutex_);
  return blocks_.Faults();
}

// Ends waits early instead of sitting them out, and includes busy interfaces without a countdown,
// which no passing of time would settle. Returns how many settled here; those that Enter found due
// beforehand are not in the count.
std::size_t Service::Settle() {
  std::lock_guard lock(mutex_);
  Enter();
  std::size_t settled = 0;
  for (Interface &itf : state_.interfaces)
    if ((itf.pending || itf.IsBusy()) && SettleInterface(itf))
      ++settled;
  Persist();
  return settled;
}

} // namespace simwlan
