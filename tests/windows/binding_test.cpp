// The Native Wifi binding against the platform's loader and headers: the
// system's wlanapi.dll is the one bound, never one planted beside the
// program (there, a variant without WlanConnect), and the records
// that the service hands out read the same through the platform's
// declarations as the service wrote them. The service was built from our own
// declarations of the published layout, so these tests also hold the two
// layouts to each other.
#include <cwchar>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "program_directory.h"
#include "simulated_wlan.h"
#include "wlan_binding.h"

namespace {

using fenmark::wintest::ProgramDirectory;
using fenmark::wintest::SimulatedWlan;

// Drives the bound Wlan functions against a simulated service whose state is loaded from JSON. The
// fixture loads one connected interface, binds the function table and opens a client handle. The
// tests then compare the structures they get back with the JSON values, or inspect the calls,
// outstanding blocks and faults that the simulator reports. The table is one global shared by the
// tests, while the simulator object and the handle belong to each fixture.
const WlanFunctionTable &Table() { return g_wlanFunctionTable; }

const nlohmann::json kInterface = {
    {"guid", "8f6c2b1e-1234-4abc-8def-0123456789ab"},
    {"description", "Simulated wireless caf\u00e9"},
    {"connectedProfile", "home"},
    {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}},
    {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}}};

// Binds the table (once per process) and opens a client handle.
HANDLE BindAndOpen() {
  // Starting from a non-null value means that a null handle after LoadWlanApi can only have been
  // written by that call.
  HANDLE handle = reinterpret_cast<HANDLE>(0x1);
  LoadWlanApi(&handle);
  EXPECT_EQ(handle, nullptr) << "every load starts from a null handle";
  DWORD version = 0;
  // GoogleTest's ASSERT macros need a function returning void, so a missing entry point is
  // reported by throwing, before the null pointer could be called.
  if (!Table().WlanOpenHandle)
    throw std::runtime_error("WlanOpenHandle is not bound");
  EXPECT_EQ(Table().WlanOpenHandle(2, nullptr, &version, &handle), 0u);
  EXPECT_EQ(version, 2u);
  return handle;
}

class WlanBinding : public testing::Test {
protected:
  void SetUp() override {
    sim.Load({{"interfaces", {kInterface}}});
    handle = BindAndOpen();
    // Drops whatever was recorded during set-up, so that a test can expect exactly one entry after
    // one ConnectProfile.
    sim.ClearCalls();
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after SetUp has thrown, and the handle is then still null.
    if (handle)
      Table().WlanCloseHandle(handle, nullptr);
  }

  SimulatedWlan sim;
  HANDLE handle = nullptr;
};

TEST_F(WlanBinding, BindsEveryEntryPointOfTheSystemsWlanapiOnly) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(Table().module, path, MAX_PATH), 0u);
  // Windows paths differ in case without naming different files, so the comparison ignores case.
  EXPECT_EQ(lstrcmpiW(path, fenmark::wintest::SystemWlanapiPath().c_str()), 0) << path;
  const std::wstring planted = ProgramDirectory() + L"\\wlanapi.dll";
  // Without a planted file in place, the path check above would pass without showing that the
  // system's copy was preferred.
  EXPECT_NE(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the planted wlanapi.dll is in place";
  EXPECT_EQ(Table().module, sim.Module()) << "the library and the test share one module";

  // The function pointers have different types, so each is reduced to a bool, and the name beside
  // it tells which one is missing when the loop fails.
  const struct {
    const char *name;
    bool bound;
  } entries[] = {
      {"WlanOpenHandle", Table().WlanOpenHandle != nullptr},
      {"WlanCloseHandle", Table().WlanCloseHandle != nullptr},
      {"WlanEnumInterfaces", Table().WlanEnumInterfaces != nullptr},
      {"WlanGetAvailableNetworkList", Table().WlanGetAvailableNetworkList != nullptr},
      {"WlanConnect", Table().WlanConnect != nullptr},
      {"WlanDisconnect", Table().WlanDisconnect != nullptr},
      {"WlanSetProfile", Table().WlanSetProfile != nullptr},
      {"WlanDeleteProfile", Table().WlanDeleteProfile != nullptr},
      {"WlanFreeMemory", Table().WlanFreeMemory != nullptr},
  };
  for (const auto &entry : entries)
    EXPECT_TRUE(entry.bound) << entry.name;
}

TEST_F(WlanBinding, InterfaceListReadsAsTheServiceWroteIt) {
  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  ASSERT_EQ(interfaces->dwNumberOfItems, 1u);
  const WLAN_INTERFACE_INFO &info = interfaces->InterfaceInfo[0];

  // The first three groups of the text are integers and the last two are bytes in written order:
  // "8def" becomes 0x8d, 0xef and "0123456789ab" the remaining six.
  const GUID expected = {0x8f6c2b1e, 0x1234, 0x4abc, {0x8d, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};
  EXPECT_EQ(info.InterfaceGuid, expected);
  // The accented letter is a single wide character here, so this also checks that non-ASCII text
  // survives the conversion from JSON.
  EXPECT_STREQ(info.strInterfaceDescription, L"Simulated wireless caf\u00e9");
  EXPECT_EQ(info.isState, wlan_interface_state_connected);
}

TEST_F(WlanBinding, NetworkListReadsAsTheServiceWroteIt) {
  nlohmann::json itf = kInterface;
  // The networks are added to a copy, which leaves kInterface unchanged for the other tests.
  itf["availableNetworks"] = {
      {{"profileName", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"},
       {"connectable", true}, {"flags", 3}, {"signal", 64}},
      {{"profileName", ""}, {"ssid", "qevadhoc"}, {"bssType", "independent"},
       {"connectable", false}, {"notConnectableReason", 7}, {"flags", 0}}};
  sim.Load({{"interfaces", {itf}}});
  const GUID guid = {0x8f6c2b1e, 0x1234, 0x4abc, {0x8d, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};

  WlanMemoryHolder<WLAN_AVAILABLE_NETWORK_LIST> networks;
  ASSERT_EQ(Table().WlanGetAvailableNetworkList(handle, &guid,
                                                WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES,
                                                nullptr, networks.Receive()),
            0u);
  ASSERT_EQ(networks->dwNumberOfItems, 2u);

  const WLAN_AVAILABLE_NETWORK &home = networks->Network[0];
  EXPECT_STREQ(home.strProfileName, L"home");
  // An SSID is counted bytes with no terminator, so the length is settled before four bytes are
  // read from it.
  ASSERT_EQ(home.dot11Ssid.uSSIDLength, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(home.dot11Ssid.ucSSID), 4), "home");
  EXPECT_EQ(home.dot11BssType, dot11_BSS_type_infrastructure);
  EXPECT_TRUE(home.bNetworkConnectable);
  EXPECT_EQ(home.wlanSignalQuality, 64u);
  // The JSON gave flags 3, which is CONNECTED (1) combined with HAS_PROFILE (2).
  EXPECT_EQ(home.dwFlags, static_cast<DWORD>(WLAN_AVAILABLE_NETWORK_CONNECTED |
                                             WLAN_AVAILABLE_NETWORK_HAS_PROFILE));

  const WLAN_AVAILABLE_NETWORK &adhoc = networks->Network[1];
  EXPECT_STREQ(adhoc.strProfileName, L"");
  EXPECT_EQ(adhoc.dot11BssType, dot11_BSS_type_independent);
  EXPECT_FALSE(adhoc.bNetworkConnectable);
  EXPECT_EQ(adhoc.wlanNotConnectableReason, 7u);
  EXPECT_EQ(adhoc.dwFlags, 0u);
}

// The connection parameters the library fills with the platform's
// declarations arrive whole at the service.
TEST_F(WlanBinding, ConnectProfileHandsOverAProfileModeRequest) {
  const GUID guid = {0x8f6c2b1e, 0x1234, 0x4abc, {0x8d, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};
  EXPECT_EQ(ConnectProfile(&guid, handle, L"home"), 0u);

  const nlohmann::json calls = sim.Calls();
  // The size is asserted first because indexing a const JSON array past its end is undefined.
  ASSERT_EQ(calls.size(), 1u);
  const nlohmann::json &call = calls[0];
  EXPECT_EQ(call["call"], "WlanConnect");
  EXPECT_EQ(call["interface"], 0);
  EXPECT_EQ(call["profileName"], "home");
  EXPECT_EQ(call["connectionMode"], 0) << "wlan_connection_mode_profile";
  EXPECT_EQ(call["bssType"], 3) << "dot11_BSS_type_any";
  EXPECT_EQ(call["connectionFlags"], 0);
  // In profile mode the profile name selects the network, so no SSID or BSSID list goes with the
  // request.
  EXPECT_EQ(call["ssidNull"], true);
  EXPECT_EQ(call["bssidListNull"], true);
  EXPECT_EQ(call["reservedNull"], true);
}

TEST_F(WlanBinding, MemoryHolderReleasesEachBlockOnce) {
  {
    WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
    ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
    EXPECT_EQ(sim.Outstanding(), 1u);
    FreeWlanMemory(interfaces);
    EXPECT_TRUE(interfaces.empty());
    // The first release emptied the holder, so this one must find nothing to hand back; the fault
    // count below is checked for a block freed twice.
    FreeWlanMemory(interfaces);
  }
  // Read after the holder has gone out of scope, so its destruction is covered too: one block was
  // outstanding after the enumeration and none may be now.
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
}

} // namespace
