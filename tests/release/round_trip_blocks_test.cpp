// Whole round trips through the two exported functions, with no agent on the
// network so that every start goes on to the switch, against every variant of
// the simulated service and a failure of each call it answers: whatever path
// the start and the stop take, every block that the service hands out comes
// back exactly once, no more than two are held at once, and the client
// handle is closed.
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fenmark/fenmark.h"
#include "probe_netns_fixture.h"
#include "scratch_directory.h"
#include "sim_client.h"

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
  std::string variant;
  Json scenario;
};

void PrintTo(const RoundTripCase &c, std::ostream *out) { *out << c.name; }

std::vector<RoundTripCase> Cases() {
  std::vector<RoundTripCase> cases = {
      {"Home", "simwlan", Scenario({HomeInterface()})},
      {"CafeThenHome", "simwlan", Scenario({CafeInterface(), HomeInterface()})},
      {"AlreadyOnAdhoc", "simwlan", Scenario({AdhocInterface()})},
      {"NoInterface", "simwlan", Scenario({})},
  };
  for (const char *missing : {"connect", "open_handle", "close_handle", "enum_interfaces",
                              "network_list", "disconnect", "set_profile", "delete_profile",
                              "free_memory"})
    cases.push_back({std::string("Without_") + missing, std::string("simwlan_no_") + missing,
                     Scenario({HomeInterface()})});
  // Failing the first call of a kind hits the start; failing every one hits
  // the stop as well.
  for (const char *call : {"WlanEnumInterfaces", "WlanGetAvailableNetworkList", "WlanDisconnect",
                           "WlanSetProfile", "WlanConnect", "WlanDeleteProfile"}) {
    const Json once = {{"call", call}, {"error", SERVICE_NOT_ACTIVE}, {"times", 1}};
    const Json always = {{"call", call}, {"error", SERVICE_NOT_ACTIVE}};
    cases.push_back({std::string(call) + "FailsOnce", "simwlan",
                     Scenario({CafeInterface(), HomeInterface()}, Json::array({once}))});
    cases.push_back({std::string(call) + "FailsAlways", "simwlan",
                     Scenario({CafeInterface(), HomeInterface()}, Json::array({always}))});
  }
  return cases;
}

// libFenmark.so as a host loads it.
class Library {
public:
  Library() : module_(dlopen(FENMARK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {
    if (!module_)
      return;
    start_ = reinterpret_cast<decltype(&WlanAdhocStart_)>(dlsym(module_, "WlanAdhocStart_"));
    stop_ = reinterpret_cast<decltype(&WlanAdhocStop_)>(dlsym(module_, "WlanAdhocStop_"));
  }
  Library(const Library &) = delete;
  Library &operator=(const Library &) = delete;
  // Never closed: the library's Native Wifi binding lasts for the process.

  bool Loaded() const { return start_ && stop_; }
  FenmarkContext *Start(std::uint32_t *result) const { return start_(result); }
  std::uint32_t Stop(FenmarkContext *context) const { return stop_(context); }

private:
  void *module_;
  decltype(&WlanAdhocStart_) start_ = nullptr;
  decltype(&WlanAdhocStop_) stop_ = nullptr;
};

// Every block handed out is released once, no release is a fault, and at
// most two blocks are held at any time; without WlanFreeMemory nothing is
// released.
void ExpectEachBlockReleasedOnce(const SimWlan &sim, bool canRelease) {
  std::set<std::uint64_t> held;
  std::map<std::uint64_t, int> releases;
  std::size_t mostHeld = 0;
  for (const Json &entry : sim.Calls()) {
    SCOPED_TRACE(entry.dump());
    if (entry.at("call") != "WlanFreeMemory") {
      if (entry.contains("blockId"))
        held.insert(entry.at("blockId").get<std::uint64_t>());
      mostHeld = std::max(mostHeld, held.size());
      continue;
    }
    ASSERT_FALSE(entry.contains("fault"));
    const auto block = entry.at("blockId").get<std::uint64_t>();
    EXPECT_EQ(++releases[block], 1) << "block " << block << " released again";
    EXPECT_EQ(held.erase(block), 1u) << "block " << block << " was not held";
  }
  EXPECT_EQ(sim.Faults(), 0u);
  if (canRelease) {
    EXPECT_LE(mostHeld, 2u);
    EXPECT_TRUE(held.empty()) << held.size() << " blocks never released";
    EXPECT_EQ(sim.Outstanding(), 0u);
  } else {
    EXPECT_TRUE(releases.empty());
  }
}

class RoundTripBlocksTest : public ProbeNetnsTest,
                            public testing::WithParamInterface<RoundTripCase> {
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

TEST_P(RoundTripBlocksTest, EveryBlockComesBackOnce) {
  const RoundTripCase &c = GetParam();
  UseSimWlan(c.variant);
  SimWlan sim(c.variant);
  sim.Load(c.scenario);
  const Library library;
  ASSERT_TRUE(library.Loaded()) << FENMARK_LIBRARY_PATH;
  ASSERT_FALSE(InInitialNetworkNamespace());

  std::uint32_t startResult = 0;
  FenmarkContext *context = library.Start(&startResult);
  ASSERT_NE(context, nullptr);
  library.Stop(context);

  ExpectEachBlockReleasedOnce(sim, c.variant != "simwlan_no_free_memory");
  const bool canClose = c.variant != "simwlan_no_close_handle";
  EXPECT_EQ(sim.CallsTo("WlanCloseHandle").size(), canClose ? 1u : 0u);
  if (canClose) {
    EXPECT_EQ(sim.State().value("openHandles", -1), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, RoundTripBlocksTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RoundTripCase> &row) {
                           return row.param.name;
                         });

} // namespace
} // namespace fenmark::test
