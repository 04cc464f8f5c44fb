// Runs beside a simulated service that lacks WlanConnect: GetProcAddress
// finds no such name, and only that entry stays unbound.
#include <gtest/gtest.h>

#include "simulated_wlan.h"
#include "wlan_binding.h"

namespace {

TEST(MissingEntryPoint, OnlyThatEntryStaysUnboundAndIsNeverCalled) {
  fenmark::wintest::SimulatedWlan sim;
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
  ASSERT_EQ(table.WlanOpenHandle(2, nullptr, &version, &handle), 0u);
  WlanMemoryHolder<WLAN_INTERFACE_INFO_LIST> interfaces;
  ASSERT_EQ(table.WlanEnumInterfaces(handle, nullptr, interfaces.Receive()), 0u);
  ASSERT_EQ(interfaces->dwNumberOfItems, 1u);

  sim.ClearCalls();
  EXPECT_EQ(ConnectProfile(&interfaces->InterfaceInfo[0].InterfaceGuid, handle, L"home"),
            static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(sim.Calls().empty());
  FreeWlanMemory(interfaces);
  table.WlanCloseHandle(handle, nullptr);
}

} // namespace
