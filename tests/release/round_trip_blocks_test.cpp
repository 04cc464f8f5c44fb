// Whole round trips through the two exported functions, with no agent on the
// network so that every start goes on to the switch, against the simulated
// service less each entry point in turn and with a failure of each call it
// answers: whatever path the start and the stop take, every block that the
// service hands out comes back exactly once, no more than two are held at
// once, and the client handle is closed. The start and the stop run as the
// exported functions run them, over a service that the test hands a table
// less the entry point.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fenmark/fenmark.h"
#include "adhoc_session.h"
#include "block_ledger.h"
#include "entry_point_aside.h"
#include "probe_netns_fixture.h"
#include "scratch_directory.h"
#include "sim_client.h"
#include "wlan_service.h"

namespace fenmark::test {
namespace {

using Json = nlohmann::json;

constexpr std::uint32_t SERVICE_NOT_ACTIVE = 1062;

Json HomeInterface() {
  return {{"state", "connected"},
          {"connectedProfile", "home"},
          {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}},
          {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}}};
}

Json CafeInterface() {
  return {{"state", "disconnected"},
          {"networks", {{{"ssid", "cafe"}, {"bssType", "infrastructure"}}}}};
}

Json AdhocInterface() {
  Json itf = HomeInterface();
  itf["state"] = "ad_hoc_network_formed";
  itf["connectedProfile"] = "qevadhoc";
  itf["networks"].push_back({{"ssid", "qevadhoc"}, {"bssType", "independent"}});
  itf["profiles"].push_back(
      {{"name", "qevadhoc"}, {"ssid", "qevadhoc"}, {"bssType", "independent"}});
  return itf;
}

Json Scenario(std::vector<Json> interfaces, Json failures = Json::array()) {
  return {{"negotiatedVersion", 2}, {"interfaces", interfaces}, {"failures", failures}};
}

struct RoundTripCase {
  std::string name;
  // The entry point put aside; empty: none.
  std::string missing;
  Json scenario;
};

void PrintTo(const RoundTripCase &c, std::ostream *out) { *out << c.name; }

std::vector<RoundTripCase> Cases() {
  std::vector<RoundTripCase> cases = {
      {"Home", "", Scenario({HomeInterface()})},
      {"CafeThenHome", "", Scenario({CafeInterface(), HomeInterface()})},
      {"AlreadyOnAdhoc", "", Scenario({AdhocInterface()})},
      {"NoInterface", "", Scenario({})},
  };
  for (const char *missing : {"WlanConnect", "WlanOpenHandle", "WlanCloseHandle",
                              "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
                              "WlanDisconnect", "WlanSetProfile", "WlanDeleteProfile",
                              "WlanFreeMemory"})
    cases.push_back({std::string("Without_") + missing, missing, Scenario({HomeInterface()})});
  // Failing the first call of a kind hits the start; failing every one hits
  // the stop as well.
  for (const char *call : {"WlanEnumInterfaces", "WlanGetAvailableNetworkList", "WlanDisconnect",
                           "WlanSetProfile", "WlanConnect", "WlanDeleteProfile"}) {
    const Json once = {{"call", call}, {"error", SERVICE_NOT_ACTIVE}, {"times", 1}};
    const Json always = {{"call", call}, {"error", SERVICE_NOT_ACTIVE}};
    cases.push_back({std::string(call) + "FailsOnce", "",
                     Scenario({CafeInterface(), HomeInterface()}, Json::array({once}))});
    cases.push_back({std::string(call) + "FailsAlways", "",
                     Scenario({CafeInterface(), HomeInterface()}, Json::array({always}))});
  }
  return cases;
}

class RoundTripInNamespace : public ProbeNetnsTest {
protected:
  void SetUp() override {
    ProbeNetnsTest::SetUp();
    if (IsSkipped())
      return;
    setenv("USERPROFILE", home_.Path().c_str(), 1);
    // No agent on the other side: every start switches.
    ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  }

  ScratchDirectory home_;
};

class RoundTripBlocksTest : public RoundTripInNamespace,
                            public testing::WithParamInterface<RoundTripCase> {};

struct RoundTrip {
  DWORD startResult = 0;
  DWORD stopResult = 0;
  DWORD negotiatedVersion = 0;
};

// A start and its stop as the exported functions make them, over the
// simulated service less `missing`.
RoundTrip StartAndStop(const SimWlan &sim, const std::string &missing) {
  RoundTrip trip;
  AdhocSession session;
  WlanService service(SimTable(sim.Module(), missing));
  trip.negotiatedVersion = service.NegotiatedVersion();
  trip.startResult = StartAdhoc(session, service);
  trip.stopResult = StopAdhoc(session, service);
  return trip;
}

TEST_P(RoundTripBlocksTest, EveryBlockComesBackOnce) {
  const RoundTripCase &c = GetParam();
  SimWlan sim;
  sim.Reset();
  sim.Load(c.scenario);
  ASSERT_FALSE(InInitialNetworkNamespace());

  StartAndStop(sim, c.missing);

  ExpectBlocksAccountedFor(sim, c.missing != "WlanFreeMemory");
  const bool canClose = c.missing != "WlanCloseHandle";
  EXPECT_EQ(sim.CallsTo("WlanCloseHandle").size(), canClose ? 1u : 0u);
  if (canClose) {
    EXPECT_EQ(sim.State().value("openHandles", -1), 0);
  }
}

// Without WlanOpenHandle no handle is opened and the version stays 0: the
// service then turns the switch down for the missing handle, and that is the
// start's result.
TEST_F(RoundTripInNamespace, WithoutWlanOpenHandleTheVersionStaysZero) {
  SimWlan sim;
  sim.Reset();
  sim.Load(Scenario({HomeInterface()}));

  const RoundTrip trip = StartAndStop(sim, "WlanOpenHandle");
  EXPECT_EQ(trip.negotiatedVersion, 0u);
  const auto enumerations = sim.CallsTo("WlanEnumInterfaces");
  ASSERT_GE(enumerations.size(), 1u);
  EXPECT_NE(trip.startResult, 0u);
  EXPECT_EQ(trip.startResult, enumerations[0]["result"].get<std::uint32_t>());

  const auto closes = sim.CallsTo("WlanCloseHandle");
  ASSERT_EQ(closes.size(), 1u) << "closed once, null or not";
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.State()["interfaces"][0]["state"], "connected") << "the user's network stays";
}

INSTANTIATE_TEST_SUITE_P(Paths, RoundTripBlocksTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RoundTripCase> &row) {
                           return row.param.name;
                         });

} // namespace
} // namespace fenmark::test
