// The lookup itself: against a build of the service that lacks WlanConnect
// (dlsym here, GetProcAddress on Windows, where that build is the
// wlanapi.dll of the program's directory), only that entry stays unbound,
// and nothing is called through it. Every other test stands for a missing
// entry point by putting it aside in the table it hands to the service.
#include <gtest/gtest.h>

#include "sim_client.h"
#include "wlan_service.h"

namespace {

TEST(BindWlanApi, OneMissingEntryPointLeavesTheOthersWorking) {
  fenmark::test::SimWlan sim("simwlan_no_connect");
  sim.Load({{"interfaces", {{{"state", "disconnected"}}}}});
  const WlanFunctionTable table = BindWlanApi(static_cast<HMODULE>(sim.Module()));
  ASSERT_EQ(table.module, sim.Module());

  EXPECT_EQ(table.WlanConnect, nullptr);
  EXPECT_NE(table.WlanOpenHandle, nullptr);
  EXPECT_NE(table.WlanCloseHandle, nullptr);
  EXPECT_NE(table.WlanEnumInterfaces, nullptr);
  EXPECT_NE(table.WlanGetAvailableNetworkList, nullptr);
  EXPECT_NE(table.WlanQueryInterface, nullptr);
  EXPECT_NE(table.WlanDisconnect, nullptr);
  EXPECT_NE(table.WlanSetProfile, nullptr);
  EXPECT_NE(table.WlanDeleteProfile, nullptr);
  EXPECT_NE(table.WlanFreeMemory, nullptr);

  {
    WlanService service(table);
    std::vector<WlanInterface> interfaces;
    ASSERT_EQ(service.ReadInterfaces(interfaces), 0u);
    ASSERT_EQ(interfaces.size(), 1u);
    EXPECT_FALSE(service.CanConnect());

    sim.ClearCalls();
    EXPECT_EQ(service.Connect(interfaces[0].guid, TEXT("home")), FENMARK_API_NOT_AVAILABLE);
    EXPECT_TRUE(sim.Calls().empty()) << "nothing is called through a missing entry";
  }
  EXPECT_EQ(sim.Outstanding(), 0u);
}

} // namespace
