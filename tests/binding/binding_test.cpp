// The Native Wifi binding and the service's one owner: loading, the table,
// the values read from the service, the requests handed to it, the client
// handle and every block it hands out. Built here and for Windows: there the
// records that the service hands out are read through the platform's own
// declarations while the service was built from ours, so these tests also
// hold the two layouts to each other.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry_point_aside.h"
#include "sim_client.h"
#include "wlan_service.h"
#ifdef _WIN32
#include "program_directory.h"
#endif

namespace {

using fenmark::test::Narrow;
using fenmark::test::SimTable;
using fenmark::test::SimWlan;
using fenmark::test::UseSimWlan;

const GUID kInterfaceGuid = {
    0x8f6c2b1e, 0x1234, 0x4abc, {0x8d, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab}};

const nlohmann::json kInterface = {
    {"guid", "8f6c2b1e-1234-4abc-8def-0123456789ab"},
    {"description", "Simulated wireless caf\u00e9"},
    {"state", "disconnected"},
    {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}},
    {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}}};
const nlohmann::json kOneInterface = {{"interfaces", {kInterface}}};

std::string Text(const WlanText &text) {
  return Narrow(reinterpret_cast<const char16_t *>(text.c_str()));
}

#ifdef _WIN32
// The system's wlanapi.dll is the one bound, never the one planted beside
// the program (there, a build of the service without WlanConnect).
TEST(LoadWlanApi, BindsEveryEntryPointOfTheSystemsWlanapiOnly) {
  SimWlan sim;
  const WlanFunctionTable table = LoadWlanApi();
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(table.module, path, MAX_PATH), 0u);
  EXPECT_EQ(table.module, sim.Module())
      << "the library bound the module that the test loaded from the system directory";
  const std::wstring planted = fenmark::wintest::ProgramDirectory() + L"\\wlanapi.dll";
  EXPECT_NE(GetFileAttributesW(planted.c_str()), INVALID_FILE_ATTRIBUTES)
      << "the planted wlanapi.dll is in place";
  EXPECT_NE(lstrcmpiW(path, planted.c_str()), 0) << path;

  const struct {
    const char *name;
    bool bound;
  } entries[] = {
      {"WlanOpenHandle", table.WlanOpenHandle != nullptr},
      {"WlanCloseHandle", table.WlanCloseHandle != nullptr},
      {"WlanEnumInterfaces", table.WlanEnumInterfaces != nullptr},
      {"WlanGetAvailableNetworkList", table.WlanGetAvailableNetworkList != nullptr},
      {"WlanQueryInterface", table.WlanQueryInterface != nullptr},
      {"WlanConnect", table.WlanConnect != nullptr},
      {"WlanDisconnect", table.WlanDisconnect != nullptr},
      {"WlanSetProfile", table.WlanSetProfile != nullptr},
      {"WlanDeleteProfile", table.WlanDeleteProfile != nullptr},
      {"WlanFreeMemory", table.WlanFreeMemory != nullptr},
  };
  for (const auto &entry : entries)
    EXPECT_TRUE(entry.bound) << entry.name;
}
#else
// Here the library loads the object that FENMARK_WLANAPI names, so the API
// can be missing altogether, and the variable can change between starts.
// A failed load is retried by the next start; once bound, the binding is
// never made again, whatever the environment says later. The process's one
// binding is made here only.
TEST(LoadWlanApi, BindsAtALaterStartAndThenNeverAgain) {
  setenv("FENMARK_WLANAPI", "/nonexistent/libwlanapi-missing.so", 1);
  const WlanFunctionTable missing = LoadWlanApi();
  EXPECT_EQ(missing.module, nullptr);
  EXPECT_EQ(missing.WlanOpenHandle, nullptr);
  EXPECT_EQ(missing.WlanConnect, nullptr);
  EXPECT_EQ(missing.WlanFreeMemory, nullptr);
  {
    // Without the API the service answers every call, and calls nothing.
    WlanService service(missing);
    std::vector<WlanInterface> interfaces;
    EXPECT_EQ(service.ReadInterfaces(interfaces), FENMARK_API_NOT_AVAILABLE);
    EXPECT_EQ(service.Connect(kInterfaceGuid, TEXT("home")), FENMARK_API_NOT_AVAILABLE);
    EXPECT_EQ(service.NegotiatedVersion(), 0u);
  }

  UseSimWlan("simwlan");
  const WlanFunctionTable bound = LoadWlanApi();
  ASSERT_NE(bound.module, nullptr);
  EXPECT_NE(bound.WlanConnect, nullptr);
  EXPECT_NE(bound.WlanQueryInterface, nullptr);

  UseSimWlan("simwlan_no_connect");
  const WlanFunctionTable later = LoadWlanApi();
  EXPECT_EQ(later.module, bound.module);
  EXPECT_EQ(later.WlanConnect, bound.WlanConnect);
  EXPECT_EQ(later.WlanFreeMemory, bound.WlanFreeMemory);
}
#endif

TEST(WlanService, OpensOneHandleAndClosesItOnce) {
  SimWlan sim;
  sim.Load(kOneInterface);
  sim.ClearCalls();
  {
    WlanService service(SimTable(sim.Module()));
    EXPECT_EQ(service.NegotiatedVersion(), 2u);
    EXPECT_EQ(sim.State().value("openHandles", -1), 1);
  }
  const auto opens = sim.CallsTo("WlanOpenHandle");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0]["clientVersion"], 2);
  EXPECT_EQ(sim.CallsTo("WlanCloseHandle").size(), 1u);
  EXPECT_EQ(sim.State().value("openHandles", -1), 0);

  // Without WlanCloseHandle nothing is called through it.
  sim.ClearCalls();
  { WlanService service(SimTable(sim.Module(), "WlanCloseHandle")); }
  EXPECT_TRUE(sim.CallsTo("WlanCloseHandle").empty());
}

TEST(WlanService, ReadsInterfacesAsTheServiceWroteThem) {
  SimWlan sim;
  sim.Load(kOneInterface);
  WlanService service(SimTable(sim.Module()));

  std::vector<WlanInterface> interfaces;
  ASSERT_EQ(service.ReadInterfaces(interfaces), 0u);
  ASSERT_EQ(interfaces.size(), 1u);
  EXPECT_TRUE(interfaces[0].guid == kInterfaceGuid);
  EXPECT_EQ(interfaces[0].state, wlan_interface_state_disconnected);
  EXPECT_EQ(sim.Outstanding(), 0u) << "released as soon as it was read";
}

TEST(WlanService, ReadsNetworksAsTheServiceWroteThem) {
  SimWlan sim;
  nlohmann::json itf = kInterface;
  const std::string unterminated(WLAN_MAX_NAME_LENGTH, 'n');
  itf["availableNetworks"] = {
      {{"profileName", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"},
       {"connectable", true}, {"flags", 3}, {"signal", 64}},
      {{"profileName", ""}, {"ssid", "qevadhoc"}, {"bssType", "independent"},
       {"connectable", false}, {"notConnectableReason", 7}, {"flags", 0}},
      {{"profileName", unterminated}, {"ssid", "long"}, {"bssType", "infrastructure"},
       {"connectable", true}, {"flags", 2}}};
  sim.Load({{"interfaces", {itf}}});
  WlanService service(SimTable(sim.Module()));
  sim.ClearCalls();

  WlanNetworks networks;
  ASSERT_EQ(service.ReadNetworks(kInterfaceGuid, networks), 0u);
  const auto lists = sim.CallsTo("WlanGetAvailableNetworkList");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0]["flags"], WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES);
  EXPECT_EQ(sim.Outstanding(), 0u);
  ASSERT_EQ(networks.size(), 3u);

  const WlanNetwork &home = networks[0];
  ASSERT_TRUE(home.profileName);
  EXPECT_EQ(Text(*home.profileName), "home");
  EXPECT_EQ(home.ssid, "home");
  EXPECT_EQ(home.bssType, dot11_BSS_type_infrastructure);
  EXPECT_TRUE(home.connectable);
  EXPECT_TRUE(home.Connected());
  EXPECT_TRUE(home.HasProfile());

  const WlanNetwork &adhoc = networks[1];
  ASSERT_TRUE(adhoc.profileName);
  EXPECT_TRUE(adhoc.profileName->empty());
  EXPECT_EQ(adhoc.bssType, dot11_BSS_type_independent);
  EXPECT_FALSE(adhoc.connectable);
  EXPECT_EQ(adhoc.flags, 0u);

  // A name that fills its whole field has no terminator: no usable name.
  EXPECT_FALSE(networks[2].profileName);
}

// What a connection request hands the service, and that its result comes
// back as the service gave it: success, a failure of the service's own, and
// the empty name, which is passed on rather than judged here.
TEST(WlanService, PassesAProfileModeRequestAndItsResultThrough) {
  SimWlan sim;
  sim.Load(kOneInterface);
  WlanService service(SimTable(sim.Module()));
  GUID guid = sim.InterfaceGuid(0);

  sim.ClearCalls();
  EXPECT_EQ(service.Connect(guid, TEXT("home")), 0u);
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
  EXPECT_EQ(service.Connect(guid, TEXT("home")), 1062u);

  sim.Load(kOneInterface);
  sim.ClearCalls();
  DWORD emptyName = service.Connect(guid, TEXT(""));
  calls = sim.CallsTo("WlanConnect");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["profileName"], "");
  EXPECT_EQ(emptyName, calls[0]["result"].get<DWORD>());
}

// Each block goes back once, also one that a failing call handed out; and
// without WlanFreeMemory nothing is released through it.
TEST(WlanService, ReleasesEachBlockOnceAndNothingWithoutWlanFreeMemory) {
  SimWlan sim;
  sim.Load(kOneInterface);
  {
    WlanService service(SimTable(sim.Module()));
    sim.ClearCalls();
    std::vector<WlanInterface> interfaces;
    WlanNetworks networks;
    ASSERT_EQ(service.ReadInterfaces(interfaces), 0u);
    ASSERT_EQ(service.ReadNetworks(interfaces[0].guid, networks), 0u);
    EXPECT_EQ(sim.Outstanding(), 0u);
    EXPECT_EQ(sim.Faults(), 0u);
    EXPECT_EQ(sim.CallsTo("WlanFreeMemory").size(), 2u);
  }
  {
    WlanService service(SimTable(sim.Module(), "WlanFreeMemory"));
    std::vector<WlanInterface> interfaces;
    ASSERT_EQ(service.ReadInterfaces(interfaces), 0u);
    EXPECT_EQ(sim.Faults(), 0u);
    EXPECT_EQ(sim.Outstanding(), 1u) << "the block cannot be handed back";
  }
}

} // namespace
