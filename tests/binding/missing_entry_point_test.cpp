// The lookup itself: against a build of the service that lacks WlanConnect
// (dlsym here, GetProcAddress on Windows, where that build is the system's
// wlanapi.dll of the program's directory), only that entry stays unbound,
// and nothing is called through it. Every other test stands for a missing
// entry point by putting it aside in the bound table.
#include <gtest/gtest.h>

#include "sim_client.h"
#include "wlan_binding.h"

namespace {

TEST(LoadWlanApi, OneMissingEntryPointLeavesTheOthersWorking) {
  fenmark::test::UseSimWlan("simwlan_no_connect");
  fenmark::test::SimWlan sim("simwlan_no_connect");
  sim.Load({{"interfaces", {{{"state", "disconnected"}}}}});
  HANDLE handle = nullptr;
  LoadWlanApi(&handle);
  const WlanFunctionTable &table = g_wlanFunctionTable;
  ASSERT_EQ(table.module, sim.Module());

  EXPECT_EQ(table.WlanConnect, nullptr);
  EXPECT_NE(table.WlanOpenHandle, nullptr);
  EXPECT_NE(table.WlanCloseHandle, nullptr);
  EXPECT_NE(table.WlanEnumInterfaces, nullptr);
  EXPECT_NE(table.WlanGetAvailableNetworkList, nullptr);
  EXPECT_NE(table.WlanDisconnect, nullptr);
  EXPECT_NE(table.WlanSetProfile, nullptr);
  EXPECT_NE(table.WlanDeleteProfile, nullptr);
  EXPECT_NE(table.WlanFreeMemory, nullptr);

  DWORD version = 0;
  ASSERT_NE(table.WlanOpenHandle, nullptr);
  ASSERT_EQ(table.WlanOpenHandle(2, nullptr, &version, &handle), 0u);
  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(table.WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  ASSERT_EQ(interfaces->dwNumberOfItems, 1u);

  sim.ClearCalls();
  EXPECT_EQ(ConnectProfile(&interfaces->InterfaceInfo[0].InterfaceGuid, handle, TEXT("home")),
            static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(sim.Calls().empty()) << "nothing is called through a missing entry";
  FreeWlanMemory(interfaces);
  table.WlanCloseHandle(handle, nullptr);
  EXPECT_EQ(sim.Outstanding(), 0u);
}

} // namespace
