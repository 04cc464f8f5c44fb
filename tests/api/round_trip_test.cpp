// Whole round trips through the two exported functions, in network
// namespaces of the test's own, against the simulated Native Wifi service:
// what each call returns, the state it leaves the user's interface in, the
// settings file, and that every block and the handle are given back. The
// round trips that both builds run (the plain switch and way back, names an
// INI value would mangle, no interface, a null stop) are in
// host_round_trip_test.cpp; these need what only this build has: the
// service's variants, the environment and the file
// system to break. The order of the calls behind each path is pinned once,
// in the switch's and the restore's tables.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "block_ledger.h"
#include "fenmark_library.h"
#include "probe_netns_fixture.h"
#include "scratch_directory.h"
#include "sim_client.h"

namespace fenmark::test {
namespace {

using testing::ElementsAre;
using Json = nlohmann::json;


Json HomeInterface(const char *state = "connected") {
  return {{"description", "Simulated wireless adapter"},
          {"state", state},
          {"connectedProfile", std::string(state) == "connected" ? "home" : ""},
          {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}},
          {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}}};
}

// An interface on the library's own ad hoc network already.
Json AdhocInterface() {
  Json itf = HomeInterface("ad_hoc_network_formed");
  itf["connectedProfile"] = "qevadhoc";
  itf["networks"].push_back({{"ssid", "qevadhoc"}, {"bssType", "independent"}});
  itf["profiles"].push_back(
      {{"name", "qevadhoc"}, {"ssid", "qevadhoc"}, {"bssType", "independent"}});
  return itf;
}

Json Scenario(std::vector<Json> interfaces) {
  return {{"negotiatedVersion", 2}, {"interfaces", interfaces}};
}

class RoundTripTest : public ProbeNetnsTest {
protected:
  void SetUp() override {
    ProbeNetnsTest::SetUp();
    if (IsSkipped())
      return;
    setenv("USERPROFILE", home_.Path().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  }

  // The service the library will bind at its first start, with a scenario.
  SimWlan &Service(const Json &scenario, const char *variant = "simwlan") {
    UseSimWlan(variant);
    sim_.emplace(variant);
    sim_->Load(scenario);
    return *sim_;
  }

  void SeedSettings(const std::string &name) {
    std::ofstream(SettingsPath()) << "[wlan]\nold_profile_name=" << name << "\n";
  }
  std::string SettingsPath() const { return (home_.Path() / "qevadhoc.ini").string(); }
  std::optional<std::string> SettingsText() const {
    std::ifstream in(SettingsPath());
    if (!in)
      return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  FenmarkContext *Start(uint32_t &result) {
    FenmarkContext *context = library_.start(&result);
    EXPECT_NE(context, nullptr);
    return context;
  }
  uint32_t Stop(FenmarkContext *context) { return library_.stop(context); }

  // The calls that change the user's interface or its profiles.
  std::vector<std::string> ChangingCalls() const {
    std::vector<std::string> names;
    for (const std::string &name : sim_->CallNames())
      if (name == "WlanDisconnect" || name == "WlanConnect" || name == "WlanSetProfile" ||
          name == "WlanDeleteProfile")
        names.push_back(name);
    return names;
  }

  // The names of the profiles that the interface stores.
  std::vector<std::string> Profiles(std::size_t index = 0) const {
    std::vector<std::string> names;
    const Json state = sim_->State();
    for (const Json &profile : state["interfaces"][index]["profiles"])
      names.push_back(profile["name"].get<std::string>());
    return names;
  }

  // The interface's state and profile, as "state on 'profile'".
  std::string InterfaceState(std::size_t index = 0) const {
    const Json itf = sim_->State()["interfaces"][index];
    return itf["state"].get<std::string>() + " on '" +
           itf.value("connectedProfile", std::string()) + "'";
  }

  void ExpectBlocksAndHandleReleased() const {
    ExpectBlocksAccountedFor(*sim_);
    EXPECT_EQ(sim_->State().value("openHandles", -1), 0);
  }

  ScratchDirectory home_;
  const FenmarkLibrary &library_ = LoadFenmark();
  std::optional<SimWlan> sim_;
};

// Already on the ad hoc network: the start changes nothing and says so; the
// stop still takes the interface off it and asks for the name saved earlier.
TEST_F(RoundTripTest, AdhocNetworkAlreadyConnected) {
  Service(Scenario({AdhocInterface()}));
  SeedSettings("home");

  uint32_t result = 0;
  FenmarkContext *context = Start(result);
  EXPECT_EQ(result, 1230u);
  EXPECT_EQ(InterfaceState(), "ad_hoc_network_formed on 'qevadhoc'");
  EXPECT_THAT(ChangingCalls(), ElementsAre()) << "the start changes nothing";
  EXPECT_EQ(SettingsText(), "[wlan]\nold_profile_name=home\n") << "not written";

  EXPECT_EQ(Stop(context), 0u);
  EXPECT_EQ(InterfaceState(), "connected on 'home'");
  EXPECT_THAT(Profiles(), ElementsAre("home")) << "the ad hoc profile is gone";
  ExpectBlocksAndHandleReleased();
}

// Without WlanConnect the start finds out before it changes anything, and
// the stop finds no ad hoc network to undo.
TEST_F(RoundTripTest, NoWlanConnect) {
  Service(Scenario({HomeInterface()}), "simwlan_no_connect");

  uint32_t result = 0;
  FenmarkContext *context = Start(result);
  EXPECT_EQ(result, 126u);
  EXPECT_EQ(InterfaceState(), "connected on 'home'");
  EXPECT_FALSE(SettingsText()) << "nothing to save for a switch that cannot happen";

  EXPECT_EQ(Stop(context), 1222u);
  EXPECT_THAT(ChangingCalls(), ElementsAre()) << "nothing to undo";
  EXPECT_EQ(InterfaceState(), "connected on 'home'");
  EXPECT_THAT(Profiles(), ElementsAre("home"));
  ExpectBlocksAndHandleReleased();
}

TEST_F(RoundTripTest, AnAgentAnswersAndNothingIsTouched) {
  Service(Scenario({HomeInterface()}));
  ASSERT_NO_FATAL_FAILURE(StartAgent({"--reply", "1,1,agent", "--seconds", "20"}));

  uint32_t result = 99;
  FenmarkContext *context = Start(result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(InterfaceState(), "connected on 'home'");
  EXPECT_FALSE(SettingsText());

  EXPECT_EQ(Stop(context), 0u);
  EXPECT_THAT(ChangingCalls(), ElementsAre()) << "nothing is touched";
  EXPECT_EQ(InterfaceState(), "connected on 'home'");
  EXPECT_THAT(Profiles(), ElementsAre("home"));
  ExpectBlocksAndHandleReleased();
}

// A link flag other than 0 or 1 is no answer at all.
TEST_F(RoundTripTest, RepliesWithLinkFlagTwoDoNotStopTheSwitch) {
  Service(Scenario({HomeInterface()}));
  ASSERT_NO_FATAL_FAILURE(StartAgent({"--reply", "1,2,x", "--seconds", "20"}));

  uint32_t result = 99;
  FenmarkContext *context = Start(result);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(InterfaceState(), "ad_hoc_network_formed on 'qevadhoc'");
  ASSERT_TRUE(Agent().WaitForLine("probe from", std::chrono::seconds(5)))
      << "the agent saw the probe";
  EXPECT_EQ(Stop(context), 0u);
  EXPECT_EQ(InterfaceState(), "connected on 'home'");
  ExpectBlocksAndHandleReleased();
}

struct NoApiCase {
  const char *name;
  bool agentAnswers;
  uint32_t startResult;
  uint32_t stopResult;
};

void PrintTo(const NoApiCase &c, std::ostream *out) { *out << c.name; }

class NoApiTest : public RoundTripTest, public testing::WithParamInterface<NoApiCase> {};

// Without the API the library still probes: an answer is still success, and
// no answer ends in 126 for the start and the stop alike.
TEST_P(NoApiTest, StillProbesAndReportsTheMissingApi) {
  const NoApiCase &c = GetParam();
  setenv("FENMARK_WLANAPI", "/nonexistent/libwlanapi.so", 1);
  if (c.agentAnswers) {
    ASSERT_NO_FATAL_FAILURE(StartAgent({"--reply", "1,0,agent", "--seconds", "20"}));
  }

  uint32_t result = 99;
  FenmarkContext *context = library_.start(&result);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, c.startResult);
  EXPECT_EQ(Stop(context), c.stopResult);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoApiTest,
                         testing::Values(NoApiCase{"AgentAnswers", true, 0, 0},
                                         NoApiCase{"NoAgent", false, 126, 126}),
                         [](const auto &param) { return std::string(param.param.name); });

// The user's network comes first. Each row is a way a switch or a restore
// can go wrong, through the two exported functions: after the stop the
// interface is back on the network it had, by its exact name, or the start
// changed nothing and said so with a nonzero result.
struct FailureRow {
  const char *name;
  // The interface, with "failures" and "adhocNeverForms" for the service.
  Json scenario;
  uint32_t startResult;
  std::string afterStart;
  uint32_t stopResult;
  std::string afterStop;
  // Breaks something before the start, or between the start and the stop.
  std::function<void(RoundTripTest &)> before = nullptr;
  std::function<void(RoundTripTest &)> between = nullptr;
  // The service completes requests later: the states are read once it has
  // done what it was asked.
  bool settle = false;
};

void PrintTo(const FailureRow &row, std::ostream *out) { *out << row.name; }

// An interface connected to the infrastructure network `name`.
Json OnNetwork(const std::string &name) {
  const std::string ssid = name.substr(0, 32);
  return {{"state", "connected"},
          {"connectedProfile", name},
          {"networks", {{{"ssid", ssid}, {"bssType", "infrastructure"}}}},
          {"profiles", {{{"name", name}, {"ssid", ssid}, {"bssType", "infrastructure"}}}}};
}

Json WithFailure(Json scenario, const char *call, uint32_t error, int times = -1) {
  Json failure = {{"call", call}, {"error", error}};
  if (times >= 0)
    failure["times"] = times;
  scenario["failures"].push_back(failure);
  return scenario;
}

class FailureRowTest : public RoundTripTest, public testing::WithParamInterface<FailureRow> {
public:
  // Deletes a profile behind the library's back, as the user may.
  void DeleteProfile(const char16_t *name) {
    HANDLE handle = nullptr;
    DWORD version = 0;
    auto open = sim_->Entry<decltype(&::WlanOpenHandle)>("WlanOpenHandle");
    auto remove = sim_->Entry<decltype(&::WlanDeleteProfile)>("WlanDeleteProfile");
    auto close = sim_->Entry<decltype(&::WlanCloseHandle)>("WlanCloseHandle");
    ASSERT_EQ(open(2, nullptr, &version, &handle), 0u);
    const GUID guid = sim_->InterfaceGuid(0);
    EXPECT_EQ(remove(handle, &guid, name, nullptr), 0u);
    close(handle, nullptr);
  }
  const ScratchDirectory &Home() const { return home_; }
};

TEST_P(FailureRowTest, TheUserKeepsTheirNetwork) {
  const FailureRow &row = GetParam();
  Json itf = row.scenario;
  Json scenario = Scenario({});
  for (const char *member : {"failures", "adhocNeverForms", "adhocOutcome", "connectDelay"}) {
    if (itf.contains(member))
      scenario[member] = itf[member];
    itf.erase(member);
  }
  scenario["interfaces"].push_back(itf);
  Service(scenario);
  if (row.before)
    row.before(*this);

  uint32_t result = 99;
  FenmarkContext *context = Start(result);
  EXPECT_EQ(result, row.startResult);
  if (row.settle)
    sim_->Settle();
  EXPECT_EQ(InterfaceState(), row.afterStart);
  if (row.between)
    row.between(*this);

  EXPECT_EQ(Stop(context), row.stopResult);
  if (row.settle)
    sim_->Settle();
  EXPECT_EQ(InterfaceState(), row.afterStop);
  EXPECT_THAT(Profiles(), testing::Not(testing::Contains("qevadhoc")))
      << "no open WEP network of ours is left behind";
  ExpectBlocksAndHandleReleased();
  // No request ever named an empty profile.
  for (const Json &connect : sim_->CallsTo("WlanConnect"))
    EXPECT_NE(connect.value("profileName", std::string()), "");
}

const std::string kHomeLine = "connected on 'home'";

INSTANTIATE_TEST_SUITE_P(
    Rows, FailureRowTest,
    testing::Values(
        // The start refuses before anything changes; the stop finds no ad
        // hoc network and says so.
        FailureRow{"ProfileDirectoryMissing", OnNetwork("home"), ERROR_PATH_NOT_FOUND, kHomeLine,
                   ERROR_NO_NETWORK, kHomeLine,
                   [](RoundTripTest &) { setenv("USERPROFILE", "/nonexistent/fenmark", 1); }},
        FailureRow{"UserProfileEmpty", OnNetwork("home"), ERROR_ENVVAR_NOT_FOUND, kHomeLine,
                   ERROR_NO_NETWORK, kHomeLine,
                   [](RoundTripTest &) { setenv("USERPROFILE", "", 1); }},
        FailureRow{"SettingsFileIsADirectory", OnNetwork("home"), ERROR_ACCESS_DENIED, kHomeLine,
                   ERROR_NO_NETWORK, kHomeLine,
                   [](RoundTripTest &test) {
                     std::filesystem::create_directory(
                         static_cast<FailureRowTest &>(test).Home().Path() / "qevadhoc.ini");
                   }},
        FailureRow{"NetworkListUnreadable",
                   WithFailure(OnNetwork("home"), "WlanGetAvailableNetworkList",
                               ERROR_NDIS_DOT11_POWER_STATE_INVALID),
                   ERROR_NDIS_DOT11_POWER_STATE_INVALID, kHomeLine,
                   ERROR_NDIS_DOT11_POWER_STATE_INVALID, kHomeLine},
        // Refused after the interface left its network: it is sent back
        // before the start returns; the stop then only removes the profile.
        FailureRow{"AdhocConnectionRefused",
                   WithFailure(OnNetwork("home"), "WlanConnect", ERROR_ACCESS_DENIED, 1),
                   ERROR_ACCESS_DENIED, kHomeLine, ERROR_NO_NETWORK, kHomeLine},
        FailureRow{"AdhocProfileRefused",
                   WithFailure(OnNetwork("home"), "WlanSetProfile", ERROR_BAD_PROFILE),
                   ERROR_BAD_PROFILE, kHomeLine, ERROR_NO_NETWORK, kHomeLine},
        // Accepted, and the attempt fails after a while: the start sees it
        // and goes back before it says so; the stop only removes the
        // profile.
        FailureRow{"AdhocNetworkFailsToForm",
                   [] {
                     Json scenario = OnNetwork("home");
                     scenario["adhocOutcome"] = "fails";
                     scenario["connectDelay"] = {{"polls", 3}};
                     return scenario;
                   }(),
                   FENMARK_ADHOC_NOT_FORMED, kHomeLine, ERROR_NO_NETWORK, kHomeLine, nullptr,
                   nullptr, true},
        // Accepted, and the interface goes idle at once: after a short
        // grace, that too is a failure.
        FailureRow{"AdhocNetworkNeverForms",
                   [] {
                     Json scenario = OnNetwork("home");
                     scenario["adhocNeverForms"] = true;
                     return scenario;
                   }(),
                   FENMARK_ADHOC_NOT_FORMED, kHomeLine, ERROR_NO_NETWORK, kHomeLine},
        // The network forms after a few readings: success, and the stop
        // takes the user back.
        FailureRow{"AdhocNetworkFormsAfterAWhile",
                   [] {
                     Json scenario = OnNetwork("home");
                     scenario["connectDelay"] = {{"polls", 4}};
                     return scenario;
                   }(),
                   0, "ad_hoc_network_formed on 'qevadhoc'", 0, kHomeLine, nullptr, nullptr, true},
        // The driver cannot form an ad hoc network: found out first.
        FailureRow{"DriverWithoutAdhoc",
                   [] {
                     Json scenario = OnNetwork("home");
                     scenario["adhocPairs"] = Json::array();
                     return scenario;
                   }(),
                   FENMARK_NOT_SUPPORTED, kHomeLine, ERROR_NO_NETWORK, kHomeLine},
        // Joining a network that no listing names: left alone.
        FailureRow{"BusyAtTheStart",
                   [] {
                     Json scenario = OnNetwork("home");
                     scenario["state"] = "associating";
                     return scenario;
                   }(),
                   FENMARK_BUSY, "associating on 'home'", ERROR_NO_NETWORK,
                   "associating on 'home'"},
        // The settings file is gone or cannot be read at the stop: the
        // context's own copy of the record still takes the user home; a
        // file that cannot be cleared is said.
        FailureRow{"SettingsFileRemovedBeforeTheStop", OnNetwork("home"), 0,
                   "ad_hoc_network_formed on 'qevadhoc'", ERROR_SUCCESS,
                   "connected on 'home'", nullptr,
                   [](RoundTripTest &test) {
                     std::filesystem::remove(static_cast<FailureRowTest &>(test).Home().Path() /
                                             "qevadhoc.ini");
                   }},
        FailureRow{"SettingsFileUnreadableBeforeTheStop", OnNetwork("home"), 0,
                   "ad_hoc_network_formed on 'qevadhoc'", ERROR_ACCESS_DENIED,
                   "connected on 'home'", nullptr,
                   [](RoundTripTest &test) {
                     const auto file =
                         static_cast<FailureRowTest &>(test).Home().Path() / "qevadhoc.ini";
                     std::filesystem::remove(file);
                     std::filesystem::create_directory(file);
                   }},
        // The way back is refused, also when tried again: the stop says so.
        FailureRow{"SavedProfileDeletedMeanwhile", OnNetwork("home"), 0,
                   "ad_hoc_network_formed on 'qevadhoc'", ERROR_NOT_FOUND, "disconnected on ''",
                   nullptr,
                   [](RoundTripTest &test) {
                     static_cast<FailureRowTest &>(test).DeleteProfile(u"home");
                   }}),
    [](const testing::TestParamInfo<FailureRow> &row) { return std::string(row.param.name); });

} // namespace
} // namespace fenmark::test
