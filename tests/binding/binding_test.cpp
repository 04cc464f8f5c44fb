// The Native Wifi binding: loading, the table, ConnectProfile and the block
// holder, built here and for Windows. On Windows the records that the
// service hands out are read through the platform's own declarations while
// the service was built from ours, so these tests also hold the two layouts
// to each other. Each test runs in a process of its own, so each starts
// unbound.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "entry_point_aside.h"
#include "sim_client.h"
#include "wlan_binding.h"
#ifdef _WIN32
#include "program_directory.h"
#endif

namespace {

using fenmark::test::PutEntryPointAside;
using fenmark::test::SimWlan;
using fenmark::test::UseSimWlan;

const WlanFunctionTable &Table() { return g_wlanFunctionTable; }

const GUID kInterfaceGuid = {
    0x8f6c2b1e, 0x1234, 0x4abc, {0x8d, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};

const nlohmann::json kInterface = {
    {"guid", "8f6c2b1e-1234-4abc-8def-0123456789ab"},
    {"description", "Simulated wireless caf\u00e9"},
    {"state", "disconnected"},
    {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}},
    {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}}};
const nlohmann::json kOneInterface = {{"interfaces", {kInterface}}};

// Binds the table (once per process) to the service and opens a client
// handle through it.
HANDLE BindAndOpen() {
  UseSimWlan();
  HANDLE handle = reinterpret_cast<HANDLE>(0x1);
  LoadWlanApi(&handle);
  EXPECT_EQ(handle, nullptr) << "every load starts from a null handle";
  if (!Table().WlanOpenHandle)
    throw std::runtime_error("WlanOpenHandle is not bound");
  DWORD version = 0;
  EXPECT_EQ(Table().WlanOpenHandle(2, nullptr, &version, &handle), 0u);
  EXPECT_EQ(version, 2u);
  return handle;
}

#ifdef _WIN32
// The system's wlanapi.dll is the one bound, never the one planted beside
// the program (there, a build of the service without WlanConnect).
TEST(LoadWlanApi, BindsEveryEntryPointOfTheSystemsWlanapiOnly) {
  SimWlan sim;
  BindAndOpen();
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(Table().module, path, MAX_PATH), 0u);
  EXPECT_EQ(Table().module, sim.Module())
      << "the library bound the module that the test loaded from the system directory";
  const std::wstring planted = fenmark::wintest::ProgramDirectory() + L"\\wlanapi.dll";
  EXPECT_NE(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the planted wlanapi.dll is in place";
  EXPECT_NE(lstrcmpiW(path, planted.c_str()), 0) << path;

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
#else
// Here the library loads the object that FENMARK_WLANAPI names, so the API
// can be missing altogether, and the variable can change between starts.
TEST(LoadWlanApi, WithoutTheApiEverythingStaysUnbound) {
  setenv("FENMARK_WLANAPI", "/nonexistent/libwlanapi-missing.so", 1);
  HANDLE handle = reinterpret_cast<HANDLE>(0x1);
  LoadWlanApi(&handle);

  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(Table().module, nullptr);
  EXPECT_EQ(Table().WlanOpenHandle, nullptr);
  EXPECT_EQ(Table().WlanConnect, nullptr);
  EXPECT_EQ(Table().WlanFreeMemory, nullptr);

  GUID anyInterface{};
  EXPECT_EQ(ConnectProfile(&anyInterface, handle, TEXT("home")),
            static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> empty;
  FreeWlanMemory(empty);
  EXPECT_TRUE(empty.empty());
}

// A failed load is retried by the next start; once bound, the table is never
// loaded or looked up again, whatever the environment says later.
TEST(LoadWlanApi, BindsAtALaterStartAndThenNeverAgain) {
  setenv("FENMARK_WLANAPI", "/nonexistent/libwlanapi-missing.so", 1);
  HANDLE handle = nullptr;
  LoadWlanApi(&handle);
  ASSERT_EQ(Table().module, nullptr);

  UseSimWlan("simwlan");
  LoadWlanApi(&handle);
  ASSERT_NE(Table().module, nullptr);
  const WlanFunctionTable bound = Table();
  EXPECT_NE(bound.WlanConnect, nullptr);

  UseSimWlan("simwlan_no_connect");
  handle = reinterpret_cast<HANDLE>(0x1);
  LoadWlanApi(&handle);
  EXPECT_EQ(handle, nullptr) << "every start begins with a null handle";
  EXPECT_EQ(Table().module, bound.module);
  EXPECT_EQ(Table().WlanConnect, bound.WlanConnect);
  EXPECT_EQ(Table().WlanFreeMemory, bound.WlanFreeMemory);
}
#endif

TEST(WlanRecords, InterfaceListReadsAsTheServiceWroteIt) {
  SimWlan sim;
  sim.Load(kOneInterface);
  HANDLE handle = BindAndOpen();

  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  ASSERT_EQ(interfaces->dwNumberOfItems, 1u);
  const WLAN_INTERFACE_INFO &info = interfaces->InterfaceInfo[0];
  EXPECT_TRUE(info.InterfaceGuid == kInterfaceGuid);
  EXPECT_EQ(fenmark::test::Narrow(reinterpret_cast<const char16_t *>(info.strInterfaceDescription)),
            "Simulated wireless caf\u00e9");
  EXPECT_EQ(info.isState, wlan_interface_state_disconnected);
}

TEST(WlanRecords, NetworkListReadsAsTheServiceWroteIt) {
  SimWlan sim;
  nlohmann::json itf = kInterface;
  itf["availableNetworks"] = {
      {{"profileName", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"},
       {"connectable", true}, {"flags", 3}, {"signal", 64}},
      {{"profileName", ""}, {"ssid", "qevadhoc"}, {"bssType", "independent"},
       {"connectable", false}, {"notConnectableReason", 7}, {"flags", 0}}};
  sim.Load({{"interfaces", {itf}}});
  HANDLE handle = BindAndOpen();

  WlanMemoryHolder<WLAN_AVAILABLE_NETWORK_LIST> networks;
  ASSERT_EQ(Table().WlanGetAvailableNetworkList(handle, &kInterfaceGuid,
                                                WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES,
                                                nullptr, networks.Receive()),
            0u);
  ASSERT_EQ(networks->dwNumberOfItems, 2u);

  const WLAN_AVAILABLE_NETWORK &home = networks->Network[0];
  EXPECT_EQ(fenmark::test::Narrow(reinterpret_cast<const char16_t *>(home.strProfileName)), "home");
  ASSERT_EQ(home.dot11Ssid.uSSIDLength, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(home.dot11Ssid.ucSSID), 4), "home");
  EXPECT_EQ(home.dot11BssType, dot11_BSS_type_infrastructure);
  EXPECT_TRUE(home.bNetworkConnectable);
  EXPECT_EQ(home.wlanSignalQuality, 64u);
  EXPECT_EQ(home.dwFlags, static_cast<DWORD>(WLAN_AVAILABLE_NETWORK_CONNECTED |
                                             WLAN_AVAILABLE_NETWORK_HAS_PROFILE));

  const WLAN_AVAILABLE_NETWORK &adhoc = networks->Network[1];
  EXPECT_EQ(adhoc.strProfileName[0], 0);
  EXPECT_EQ(adhoc.dot11BssType, dot11_BSS_type_independent);
  EXPECT_FALSE(adhoc.bNetworkConnectable);
  EXPECT_EQ(adhoc.wlanNotConnectableReason, 7u);
  EXPECT_EQ(adhoc.dwFlags, 0u);
}

// What ConnectProfile hands the service, and that its result comes back as
// the service gave it: success, a failure of the service's own, and the
// empty name, which is passed on rather than judged here.
TEST(ConnectProfile, PassesAProfileModeRequestAndItsResultThrough) {
  SimWlan sim;
  sim.Load(kOneInterface);
  HANDLE handle = BindAndOpen();
  GUID guid = sim.InterfaceGuid(0);

  sim.ClearCalls();
  EXPECT_EQ(ConnectProfile(&guid, handle, TEXT("home")), 0u);
  auto calls = sim.CallsTo("WlanConnect");
  ASSERT_EQ(calls.size(), 1u);
  const nlohmann::json &call = calls[0];
  EXPECT_EQ(call["interface"], 0);
  EXPECT_EQ(call["profileName"], "home");
  EXPECT_EQ(call["connectionMode"], 0) << "wlan_connection_mode_profile";
  EXPECT_EQ(call["bssType"], 3) << "dot11_BSS_type_any";
  EXPECT_EQ(call["connectionFlags"], 0);
  EXPECT_EQ(call["ssidNull"], true);
  EXPECT_EQ(call["bssidListNull"], true);
  EXPECT_EQ(call["reservedNull"], true);
  EXPECT_EQ(sim.State()["interfaces"][0]["state"], "connected");

  sim.Load({{"interfaces", kOneInterface["interfaces"]},
            {"failures", {{{"call", "WlanConnect"}, {"error", 1062}}}}});
  guid = sim.InterfaceGuid(0);
  EXPECT_EQ(ConnectProfile(&guid, handle, TEXT("home")), 1062u);

  sim.Load(kOneInterface);
  guid = sim.InterfaceGuid(0);
  sim.ClearCalls();
  DWORD emptyName = ConnectProfile(&guid, handle, TEXT(""));
  calls = sim.CallsTo("WlanConnect");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["profileName"], "");
  EXPECT_EQ(emptyName, calls[0]["result"].get<DWORD>());
}

TEST(WlanMemoryHolder, ReleasesEachBlockExactlyOnce) {
  SimWlan sim;
  sim.Load(kOneInterface);
  HANDLE handle = BindAndOpen();

  {
    WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
    ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
    EXPECT_EQ(sim.Outstanding(), 1u);
    FreeWlanMemory(interfaces);
    EXPECT_TRUE(interfaces.empty());
    FreeWlanMemory(interfaces);
  } // and the scope's end releases nothing more
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
  EXPECT_EQ(sim.CallsTo("WlanFreeMemory").size(), 1u);

  // Left by an exception, the holder still releases its block.
  try {
    WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
    ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error &) {
  }
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
}

TEST(WlanMemoryHolder, ReleasesNothingWithoutWlanFreeMemory) {
  SimWlan sim;
  sim.Load(kOneInterface);
  HANDLE handle = BindAndOpen();
  PutEntryPointAside("WlanFreeMemory");

  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  FreeWlanMemory(interfaces);
  EXPECT_TRUE(interfaces.empty());
  EXPECT_EQ(sim.Faults(), 0u);
  EXPECT_EQ(sim.Outstanding(), 1u) << "the block cannot be handed back";
}

} // namespace
