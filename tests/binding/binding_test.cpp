// The Native Wifi binding: loading, the table, ConnectProfile and the block
// holder. Each test runs in a process of its own, so each starts unbound.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "sim_client.h"
#include "wlan_binding.h"

namespace {

using fenmark::test::SimWlan;
using fenmark::test::SimWlanPath;
using fenmark::test::UseSimWlan;

const WlanFunctionTable &Table() { return g_wlanFunctionTable; }

// Binds the table to a variant and opens a client handle through it.
HANDLE BindAndOpen(const char *variant) {
  UseSimWlan(variant);
  HANDLE handle = reinterpret_cast<HANDLE>(0x1);
  LoadWlanApi(&handle);
  EXPECT_NE(Table().module, nullptr);
  DWORD version = 0;
  if (Table().WlanOpenHandle) {
    EXPECT_EQ(Table().WlanOpenHandle(2, nullptr, &version, &handle), 0u);
  }
  return handle;
}

const nlohmann::json kOneInterface = {
    {"interfaces",
     {{{"state", "disconnected"},
       {"profiles",
        {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}},
       {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}}}}}};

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

TEST(LoadWlanApi, OneMissingEntryPointLeavesTheOthersWorking) {
  HANDLE handle = BindAndOpen("simwlan_no_connect");
  SimWlan sim("simwlan_no_connect");
  sim.Load(kOneInterface);

  EXPECT_EQ(Table().WlanConnect, nullptr);
  EXPECT_NE(Table().WlanEnumInterfaces, nullptr);
  EXPECT_NE(Table().WlanDisconnect, nullptr);
  EXPECT_NE(Table().WlanSetProfile, nullptr);
  EXPECT_NE(Table().WlanDeleteProfile, nullptr);
  EXPECT_NE(Table().WlanGetAvailableNetworkList, nullptr);
  EXPECT_NE(Table().WlanCloseHandle, nullptr);

  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  ASSERT_EQ(interfaces->dwNumberOfItems, 1u);

  sim.ClearCalls();
  EXPECT_EQ(ConnectProfile(&interfaces->InterfaceInfo[0].InterfaceGuid, handle,
                           TEXT("home")),
            static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(sim.Calls().empty()) << "nothing is called through a missing entry";
}

// What ConnectProfile hands the service, and that its result comes back as
// the service gave it: success, a failure of the service's own, and the
// empty name, which is passed on rather than judged here.
TEST(ConnectProfile, PassesAProfileModeRequestAndItsResultThrough) {
  HANDLE handle = BindAndOpen("simwlan");
  SimWlan sim;
  sim.Load(kOneInterface);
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
  HANDLE handle = BindAndOpen("simwlan");
  SimWlan sim;
  sim.Load(kOneInterface);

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
  HANDLE handle = BindAndOpen("simwlan_no_free_memory");
  SimWlan sim("simwlan_no_free_memory");
  sim.Load(kOneInterface);

  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(Table().WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  FreeWlanMemory(interfaces);
  EXPECT_TRUE(interfaces.empty());
  EXPECT_EQ(sim.Faults(), 0u);
  EXPECT_EQ(sim.Outstanding(), 1u) << "the block cannot be handed back";
}

} // namespace
