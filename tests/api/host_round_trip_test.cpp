// Whole starts and stops through the library as a host loads it
// (libFenmark.so here, Fenmark.dll beside the program on Windows), against
// the simulated Native Wifi service, built here and for Windows: what each
// call returns, the interface and its profiles afterwards, the saved name,
// and every block and handle given back. Every start probes a link for
// real. Here the test makes the link (network namespaces of its own, root
// only) and starts the reference agent for AgentAnswers; on Windows the
// CTest fixtures of tests/windows make the link and run the agent while
// AgentAnswers runs (FENMARK_WINDOWS_TEST_AGENT says so), and the other
// cases run once nobody answers any more.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block_ledger.h"
#include "fenmark_library.h"
#include "scratch_profile.h"
#include "sim_client.h"
#ifndef _WIN32
#include "probe_netns_fixture.h"
#endif

namespace fenmark::test {
namespace {

using nlohmann::json;

#ifdef _WIN32
// The link is made and the program runs on its library side already.
class HostSide : public testing::Test {
protected:
  static bool AnAgentCanAnswer() { return std::getenv("FENMARK_WINDOWS_TEST_AGENT") != nullptr; }
  void LetAnAgentAnswer() {}
};
#else
class HostSide : public ProbeNetnsTest {
protected:
  void SetUp() override {
    ProbeNetnsTest::SetUp();
    if (IsSkipped())
      return;
    ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  }
  static bool AnAgentCanAnswer() { return true; }
  // Fails fatally: call through ASSERT_NO_FATAL_FAILURE.
  void LetAnAgentAnswer() { StartAgent({"--reply", "0,0,agent", "--seconds", "20"}); }
};
#endif

// An interface on the infrastructure network "home", or idle with "home"
// stored, as the service would list it.
json Interface(const char *state, const char *connectedProfile) {
  return {{"state", state},
          {"connectedProfile", connectedProfile},
          {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}},
          {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}}};
}

// An interface on the infrastructure network `name`, the only one stored.
json OnNetwork(const std::string &name) {
  return {{"state", "connected"},
          {"connectedProfile", name},
          {"profiles", {{{"name", name}, {"ssid", "net"}, {"bssType", "infrastructure"}}}},
          {"networks", {{{"ssid", "net"}, {"bssType", "infrastructure"}}}}};
}

// Each interface as "<state> on '<profile>' [<stored profiles>]".
std::vector<std::string> InterfaceSummary(const json &state) {
  std::vector<std::string> lines;
  for (const json &itf : state.at("interfaces")) {
    std::string line = itf.at("state").get<std::string>() + " on '" +
                       itf.value("connectedProfile", std::string()) + "' [";
    bool first = true;
    for (const json &profile : itf.value("profiles", json::array())) {
      line += (first ? "" : " ") + profile.at("name").get<std::string>();
      first = false;
    }
    lines.push_back(line + "]");
  }
  return lines;
}

std::optional<std::string> SavedLine(const ScratchProfile &profile) {
  const std::optional<std::string> bytes = profile.SettingsFileText();
  if (!bytes)
    return std::nullopt;
  const std::size_t at = bytes->find("old_profile_name=");
  if (at == std::string::npos)
    return std::string();
  return bytes->substr(at, bytes->find_first_of("\r\n", at) - at);
}

class RoundTrip : public HostSide {
protected:
  void SetUp() override {
    HostSide::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    UseSimWlan();
    library = &LoadFenmark();
    // The cases of a program share the service: each accounts for its own.
    sim.ClearCalls();
  }

  // After a stop: every handle closed, every block handed back once.
  void ExpectServiceTidy() const {
    EXPECT_EQ(sim.State().at("openHandles"), 0);
    ExpectBlocksAccountedFor(sim);
  }

  // The calls that change the user's interface or its profiles.
  std::vector<std::string> ChangingCalls() const {
    std::vector<std::string> names;
    for (const std::string &name : sim.CallNames())
      if (name == "WlanDisconnect" || name == "WlanConnect" || name == "WlanSetProfile" ||
          name == "WlanDeleteProfile")
        names.push_back(name);
    return names;
  }

  const FenmarkLibrary *library = nullptr;
  ScratchProfile profile;
  SimWlan sim;
};

using AgentAnswers = RoundTrip;

TEST_F(AgentAnswers, NothingIsSwitchedAndTheStopOnlyClosesTheHandle) {
  if (!AnAgentCanAnswer())
    GTEST_SKIP() << "needs the reference agent that the Windows suite's fixture starts";
  ASSERT_NO_FATAL_FAILURE(LetAnAgentAnswer());
  sim.Load({{"interfaces", {Interface("connected", "home")}}});

  uint32_t result = 99;
  FenmarkContext *context = library->start(&result);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()), std::vector<std::string>{"connected on 'home' [home]"});

  EXPECT_EQ(library->stop(context), FENMARK_OK);
  EXPECT_EQ(ChangingCalls(), std::vector<std::string>{}) << "nothing is touched";
  EXPECT_EQ(InterfaceSummary(sim.State()), std::vector<std::string>{"connected on 'home' [home]"});
  EXPECT_EQ(profile.SettingsFileBytes(), std::nullopt);
  ExpectServiceTidy();
}

struct NoAgentCase {
  const char *name;
  json scenario;
  uint32_t startResult;
  std::vector<std::string> afterStart;
  std::optional<std::string> savedLine; // nullopt: no settings file
  uint32_t stopResult;
  std::vector<std::string> afterStop;
};

void PrintTo(const NoAgentCase &c, std::ostream *out) { *out << c.name; }

class NoAgent : public RoundTrip, public testing::WithParamInterface<NoAgentCase> {};

TEST_P(NoAgent, SwitchesToTheAdhocNetworkAndBack) {
  const NoAgentCase &c = GetParam();
  sim.Load(c.scenario);

  uint32_t result = 99;
  FenmarkContext *context = library->start(&result);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, c.startResult);
  EXPECT_EQ(InterfaceSummary(sim.State()), c.afterStart);
  EXPECT_EQ(SavedLine(profile), c.savedLine);

  EXPECT_EQ(library->stop(context), c.stopResult);
  EXPECT_EQ(InterfaceSummary(sim.State()), c.afterStop);
  EXPECT_EQ(SavedLine(profile), c.savedLine) << "the stop only reads the saved name";
  ExpectServiceTidy();
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, NoAgent,
    testing::Values(
        NoAgentCase{"DisplacesTheConnectedNetwork",
                    {{"interfaces", {Interface("connected", "home")}}},
                    FENMARK_OK,
                    {"ad_hoc_network_formed on 'qevadhoc' [home qevadhoc]"},
                    "old_profile_name=home",
                    FENMARK_OK,
                    {"connected on 'home' [home]"}},
        NoAgentCase{"TakesAnIdleInterface",
                    {{"interfaces", {Interface("disconnected", "")}}},
                    FENMARK_OK,
                    {"ad_hoc_network_formed on 'qevadhoc' [home qevadhoc]"},
                    "old_profile_name=",
                    FENMARK_OK,
                    {"disconnected on '' [home]"}},
        NoAgentCase{"OldestServiceKnowsTheProfileByItsOtherName",
                    {{"negotiatedVersion", 1}, {"interfaces", {Interface("connected", "home")}}},
                    FENMARK_OK,
                    {"ad_hoc_network_formed on 'qevadhoc-adhoc' [home qevadhoc-adhoc]"},
                    "old_profile_name=home",
                    FENMARK_OK,
                    {"connected on 'home' [home]"}},
        // Names that the platform's INI functions would trim, unquote or
        // turn into question marks come back exactly.
        NoAgentCase{"NameWithSpacesAtItsEnds",
                    {{"interfaces", {OnNetwork(" home ")}}},
                    FENMARK_OK,
                    {"ad_hoc_network_formed on 'qevadhoc' [ home  qevadhoc]"},
                    "old_profile_name=\" home \"",
                    FENMARK_OK,
                    {"connected on ' home ' [ home ]"}},
        NoAgentCase{"NameInQuotes",
                    {{"interfaces", {OnNetwork("\"guest\"")}}},
                    FENMARK_OK,
                    {"ad_hoc_network_formed on 'qevadhoc' [\"guest\" qevadhoc]"},
                    "old_profile_name=\"\"guest\"\"",
                    FENMARK_OK,
                    {"connected on '\"guest\"' [\"guest\"]"}},
        NoAgentCase{"NameOutsideTheCodePage",
                    {{"interfaces", {OnNetwork("\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7")}}},
                    FENMARK_OK,
                    {"ad_hoc_network_formed on 'qevadhoc' [\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7 qevadhoc]"},
                    "old_profile_name=\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7",
                    FENMARK_OK,
                    {"connected on '\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7' [\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7]"}},
        // A name no INI value can carry: the start changes nothing.
        NoAgentCase{"NameWithALineBreak",
                    {{"interfaces", {OnNetwork("home\nold_profile_name=evil")}}},
                    FENMARK_INVALID_NAME,
                    {"connected on 'home\nold_profile_name=evil' [home\nold_profile_name=evil]"},
                    std::nullopt,
                    FENMARK_NO_NETWORK,
                    {"connected on 'home\nold_profile_name=evil' [home\nold_profile_name=evil]"}},
        NoAgentCase{"NoWirelessInterface",
                    {{"interfaces", json::array()}},
                    FENMARK_NO_WIRELESS_INTERFACE,
                    {},
                    std::nullopt,
                    FENMARK_NO_WIRELESS_INTERFACE,
                    {}}),
    [](const testing::TestParamInfo<NoAgentCase> &param) { return param.param.name; });

// What a start left unfinished is finished by whoever comes next: a host
// that died between its start and its stop, a start whose way back was
// refused, and two starts in a row. Each row asserts the user's interface,
// the results and the settings file at every step.
class WayBack : public RoundTrip {
protected:
  uint32_t Start(FenmarkContext *&context) {
    uint32_t result = 99;
    context = library->start(&result);
    EXPECT_NE(context, nullptr);
    return result;
  }
  bool RecordOpen() const {
    const std::optional<std::string> text = profile.SettingsFileText();
    return text && text->find("switch_step=") != std::string::npos;
  }
  const std::vector<std::string> onAdhoc{"ad_hoc_network_formed on 'qevadhoc' [home qevadhoc]"};
  const std::vector<std::string> onHome{"connected on 'home' [home]"};
};

// Killed between its start and its stop: the next host's start finds the
// ad hoc network up (1230) and keeps the name; its stop takes the user home.
TEST_F(WayBack, AHostThatDiedIsFinishedByTheNext) {
  sim.Load({{"interfaces", {Interface("connected", "home")}}});
  FenmarkContext *dead = nullptr;
  ASSERT_EQ(Start(dead), FENMARK_OK);
  ASSERT_EQ(InterfaceSummary(sim.State()), onAdhoc);
  // The host dies: its context is never stopped.

  FenmarkContext *next = nullptr;
  EXPECT_EQ(Start(next), FENMARK_CONNECTION_ACTIVE);
  EXPECT_EQ(InterfaceSummary(sim.State()), onAdhoc);
  EXPECT_EQ(SavedLine(profile), "old_profile_name=home") << "never written over";
  EXPECT_TRUE(RecordOpen());

  EXPECT_EQ(library->stop(next), FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()), onHome);
  EXPECT_EQ(SavedLine(profile), "old_profile_name=home");
  EXPECT_FALSE(RecordOpen()) << "cleared once the user is back";
  // The dead host's context, were its stop ever to come, finds nothing of
  // its own left to undo, and touches nothing.
  sim.ClearCalls();
  EXPECT_EQ(library->stop(dead), FENMARK_NO_NETWORK);
  EXPECT_EQ(ChangingCalls(), std::vector<std::string>{});
  EXPECT_EQ(InterfaceSummary(sim.State()), onHome);
  EXPECT_EQ(sim.State().at("openHandles"), 0);
}

// The ad hoc request is refused and so is every reconnect of the start's
// way back: the start says the user is not back (not a number that means
// "nothing was changed"), and the stop takes them home.
TEST_F(WayBack, AStartThatCannotGoBackSaysSoAndTheStopFinishes) {
  sim.Load({{"interfaces", {Interface("connected", "home")}},
            {"failures", {{{"call", "WlanConnect"}, {"error", 1062}, {"times", 4}}}}});
  FenmarkContext *context = nullptr;
  EXPECT_EQ(Start(context), FENMARK_NETWORK_NOT_RESTORED);
  EXPECT_EQ(InterfaceSummary(sim.State()), std::vector<std::string>{"disconnected on '' [home]"});
  EXPECT_TRUE(RecordOpen());

  EXPECT_EQ(library->stop(context), FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()), onHome);
  EXPECT_FALSE(RecordOpen());
  ExpectServiceTidy();
}

// A stop whose way back is refused says so and keeps the record; the next
// start and stop, with the service working again, take the user home.
TEST_F(WayBack, AStopThatFailsLeavesTheWayBackToTheNextHost) {
  sim.Load({{"interfaces", {Interface("connected", "home")}},
            {"failures", {{{"call", "WlanConnect"}, {"error", 5}, {"skip", 1}, {"times", 3}}}}});
  FenmarkContext *context = nullptr;
  ASSERT_EQ(Start(context), FENMARK_OK);
  EXPECT_EQ(library->stop(context), 5u);
  EXPECT_NE(InterfaceSummary(sim.State()), onHome);
  EXPECT_TRUE(RecordOpen());
  EXPECT_EQ(SavedLine(profile), "old_profile_name=home");

  FenmarkContext *next = nullptr;
  Start(next);
  EXPECT_EQ(SavedLine(profile), "old_profile_name=home") << "never written over";
  EXPECT_EQ(library->stop(next), FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()), onHome);
  EXPECT_FALSE(RecordOpen());
  ExpectServiceTidy();
}

// The stop's result is the truth about the user: 0 only once they are back
// with no ad hoc profile left; otherwise what kept them from there, and the
// record stays for the next start.
TEST_F(WayBack, AStopSaysWhatKeptTheUserFromTheirNetwork) {
  const struct {
    const char *what;
    json failures;
    json interfaceMore;
    uint32_t stopResult;
    std::vector<std::string> afterStop;
  } rows[] = {
      {"the saved network's attempt fails", json::array(),
       {{"connectDelay", {{"polls", 2}}}, {"connectOutcome", "fails"}}, FENMARK_ADHOC_NOT_FORMED,
       {"disconnected on '' [home]"}},
      {"the ad hoc profile cannot be removed",
       {{{"call", "WlanDeleteProfile"}, {"error", 5}}}, json::object(), 5u,
       {"connected on 'home' [home qevadhoc]"}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(profile.SettingsFile()); // each row from no record
    json itf = Interface("connected", "home");
    itf.update(row.interfaceMore);
    sim.Load({{"interfaces", {itf}}, {"failures", row.failures}});
    FenmarkContext *context = nullptr;
    ASSERT_EQ(Start(context), FENMARK_OK);
    EXPECT_EQ(library->stop(context), row.stopResult);
    EXPECT_EQ(InterfaceSummary(sim.State()), row.afterStop);
    EXPECT_TRUE(RecordOpen()) << "kept for the next start";
    EXPECT_EQ(SavedLine(profile), "old_profile_name=home");
    ExpectServiceTidy();
  }
}

// Two starts in a row: the second takes the switch over; the first one's
// stop undoes nothing of it, the second's takes the user home.
TEST_F(WayBack, AnOlderStopLeavesANewerSwitchAlone) {
  sim.Load({{"interfaces", {Interface("connected", "home")}}});
  FenmarkContext *older = nullptr;
  ASSERT_EQ(Start(older), FENMARK_OK);
  FenmarkContext *newer = nullptr;
  EXPECT_EQ(Start(newer), FENMARK_CONNECTION_ACTIVE);

  sim.ClearCalls();
  EXPECT_EQ(library->stop(older), FENMARK_NO_NETWORK);
  EXPECT_EQ(ChangingCalls(), std::vector<std::string>{}) << "nothing is touched";
  EXPECT_EQ(InterfaceSummary(sim.State()), onAdhoc);

  EXPECT_EQ(library->stop(newer), FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()), onHome);
  EXPECT_FALSE(RecordOpen());
  EXPECT_EQ(sim.State().at("openHandles"), 0);
}

// The start gives no context when it runs out of memory for one; a host
// that hands that on gets an error, not a crash.
TEST_F(RoundTrip, StopWithNullIsRefused) { EXPECT_EQ(library->stop(nullptr), FENMARK_INVALID_PARAMETER); }

#ifdef _WIN32
// The service takes its scenario from the file that FENMARK_SIMWLAN_SCENARIO
// names, passed in from outside Wine.
TEST_F(RoundTrip, ScenarioFileFromTheEnvironment) {
  if (!std::getenv("FENMARK_SIMWLAN_SCENARIO"))
    GTEST_SKIP() << "FENMARK_SIMWLAN_SCENARIO is not set";
  sim.ReloadFromEnvironment();

  uint32_t result = 99;
  FenmarkContext *context = library->start(&result);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()),
            std::vector<std::string>{"ad_hoc_network_formed on 'qevadhoc' [office qevadhoc]"});
  EXPECT_EQ(library->stop(context), FENMARK_OK);
  EXPECT_EQ(InterfaceSummary(sim.State()), std::vector<std::string>{"connected on 'office' [office]"});
  ExpectServiceTidy();
}
#endif

} // namespace
} // namespace fenmark::test
