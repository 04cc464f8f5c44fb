// The wireless half of the stop, run against the simulated service: which
// interface it acts on, what it undoes there and in which order, what it
// reports, and that it gives back every block and writes nothing.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adhoc_restore.h"
#include "saved_network.h"
#include "wlan_scenario.h"

namespace fenmark::test {
namespace {

using ::testing::ElementsAreArray;

struct RestoreCase {
  std::string name;
  WlanScenario scenario;
  // The entry point put aside, as if wlanapi.dll lacked it.
  std::string missing = "";
  // What the start left in the settings file; nullopt: no file.
  std::optional<std::string> saved = "home";
  DWORD result = 0;
  std::vector<std::string> calls;
  // InterfaceSummary afterwards; nullopt: the service's state is untouched.
  std::optional<std::vector<std::string>> after = std::nullopt;
  // A directory stands where the settings file should be.
  bool settingsUnreadable = false;
};

void PrintTo(const RestoreCase &c, std::ostream *os) { *os << c.name; }

class RestoreSavedNetworkTest : public WlanScenarioTest,
                                public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreSavedNetworkTest, TakesItsPath) {
  const RestoreCase &c = GetParam();
  Start(c.scenario, c.missing, c.saved);
  if (c.settingsUnreadable)
    std::filesystem::create_directory(SettingsFile());
  std::optional<std::string> settingsBefore = SettingsFileBytes();
  std::vector<std::string> stateBefore = InterfaceSummary();

  EXPECT_EQ(RestoreSavedNetwork(Service(), kTestPacing), c.result);

  EXPECT_THAT(CallSummary(), ElementsAreArray(c.calls));
  ExpectConstantArguments();
  ExpectBlocksAccountedFor(Sim(), c.missing != "WlanFreeMemory");
  EXPECT_EQ(SettingsFileBytes(), settingsBefore);
  EXPECT_THAT(InterfaceSummary(), ElementsAreArray(c.after.value_or(stateBefore)));
}

const nlohmann::json kHome = InfrastructureListing("home", true);
const nlohmann::json kAdhoc = AdhocListing(false);
const nlohmann::json kAdhocConnected = AdhocListing(true);

// An interface that the start moved onto the ad hoc network, away from
// "home", which is still stored and in range.
WlanScenario &OnAdhoc(WlanScenario &scenario,
                      std::vector<nlohmann::json> listings = {kAdhocConnected}) {
  return scenario.Interface("ad_hoc_network_formed", "qevadhoc", std::move(listings))
      .Stores("home", "infrastructure");
}

WlanScenario MovedOnto() {
  WlanScenario scenario;
  return OnAdhoc(scenario);
}

const std::vector<std::string> kRestoreOn0 = {"enum", "list 0", "disconnect 0",
                                               "delete 0 'qevadhoc'", "connect 0 'home'"};
const std::string kBackHome = "connected on 'home' [home]";
const std::string kOnAdhoc = "ad_hoc_network_formed on 'qevadhoc' [qevadhoc]";

// One case per way through the stop.
const RestoreCase kPaths[] = {
    {.name = "EnumerationMissing",
     .scenario = MovedOnto(),
     .missing = "WlanEnumInterfaces",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {}},
    // A fault that lasts is reported; one that passes is ridden out.
    {.name = "EnumerationFails",
     .scenario = MovedOnto().Fail("WlanEnumInterfaces", ERROR_SERVICE_NOT_ACTIVE),
     .result = ERROR_SERVICE_NOT_ACTIVE,
     .calls = {"enum", "enum", "enum"}},
    {.name = "EnumerationFailsOnce",
     .scenario = MovedOnto().Fail("WlanEnumInterfaces", ERROR_SERVICE_NOT_ACTIVE, -1, 1),
     .calls = {"enum", "enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    {.name = "NoInterface",
     .scenario = WlanScenario(),
     .result = FENMARK_NO_WIRELESS_INTERFACE,
     .calls = {"enum"}},
    {.name = "NotListedAnywhere",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}).Interface("disconnected"),
     .result = FENMARK_NO_NETWORK,
     .calls = {"enum", "list 0", "list 1"}},
    {.name = "ListedAndOnIt",
     .scenario = MovedOnto(),
     .calls = kRestoreOn0,
     .after = {{kBackHome}}},
    {.name = "ListedButNotOnIt",
     .scenario = WlanScenario().Interface("connected", "home", {kHome, kAdhoc}),
     .result = FENMARK_NO_NETWORK,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'"},
     .after = {{kBackHome}}},
};

const RestoreCase kEdgeCases[] = {
    // An empty list is passed over like one without the network.
    {.name = "ListedOnlyOnSecond",
     .scenario = OnAdhoc(WlanScenario().Interface("connected", "home")),
     .calls = {"enum", "list 0", "list 1", "disconnect 1", "delete 1 'qevadhoc'", "connect 1 'home'"},
     .after = {{kBackHome, kBackHome}}},
    {.name = "UnreadableFirstInterfaceSkipped",
     .scenario = OnAdhoc(WlanScenario().Interface("connected", "home", {kHome}))
                     .Fail("WlanGetAvailableNetworkList", ERROR_NDIS_DOT11_POWER_STATE_INVALID, 0),
     .calls = {"enum", "list 0", "list 0", "list 0", "list 1", "disconnect 1", "delete 1 'qevadhoc'",
               "connect 1 'home'"},
     .after = {{kBackHome, kBackHome}}},
    {.name = "ListReadFailsOnce",
     .scenario = MovedOnto().Fail("WlanGetAvailableNetworkList", ERROR_SERVICE_NOT_ACTIVE, 0, 1),
     .calls = {"enum", "list 0", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    // The lists of the second and third interfaces are never requested.
    {.name = "ListedOnFirstAndThird",
     .scenario = MovedOnto()
                     .Interface("connected", "home", {kHome})
                     .Interface("ad_hoc_network_formed", "qevadhoc", {kAdhocConnected}),
     .calls = kRestoreOn0,
     .after = {{kBackHome, kBackHome, kOnAdhoc}}},
    {.name = "LaterMatchingEntryConnected",
     .scenario = WlanScenario().Interface("connected", "qevadhoc",
                                          {kAdhoc, InfrastructureListing("home"), kAdhocConnected}),
     .calls = kRestoreOn0,
     .after = {{kBackHome}}},
    {.name = "ConnectedEntryWhileDisconnecting",
     .scenario = WlanScenario().Interface("disconnecting", "", {kAdhocConnected}),
     .result = FENMARK_NO_NETWORK,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'"},
     .after = {{"disconnecting on '' []"}}},
    // A switch always saves a name, empty for an idle interface: one that is
    // gone was lost. The interface still leaves the ad hoc network.
    {.name = "SavedNameLost",
     .scenario = MovedOnto(),
     .saved = std::nullopt,
     .result = ERROR_FILE_NOT_FOUND,
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'"},
     .after = {{"disconnected on '' [home]"}}},
    // The interface was idle before the start: nothing to go back to.
    {.name = "EmptySavedName",
     .scenario = MovedOnto(),
     .saved = "",
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'"},
     .after = {{"disconnected on '' [home]"}}},
    // Without the name there is no way back; the result says why.
    {.name = "SavedNameUnreadable",
     .scenario = MovedOnto(),
     .saved = std::nullopt,
     .result = ERROR_ACCESS_DENIED,
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'"},
     .after = {{"disconnected on '' [home]"}},
     .settingsUnreadable = true},
    // The saved profile was deleted meanwhile: the way back is refused, and
    // the result says so.
    {.name = "SavedProfileGone",
     .scenario = WlanScenario().Interface("ad_hoc_network_formed", "qevadhoc", {kAdhocConnected}),
     .result = ERROR_NOT_FOUND,
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'",
               "connect 0 'home'", "connect 0 'home'"},
     .after = {{"disconnected on '' []"}}},
    {.name = "DeleteFails",
     .scenario = MovedOnto().Fail("WlanDeleteProfile", ERROR_ACCESS_DENIED),
     .calls = kRestoreOn0,
     .after = {{"connected on 'home' [qevadhoc,home]"}}},
    {.name = "ReconnectFails",
     .scenario = MovedOnto().Fail("WlanConnect", ERROR_ACCESS_DENIED),
     .result = ERROR_ACCESS_DENIED,
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'",
               "connect 0 'home'", "connect 0 'home'"},
     .after = {{"disconnected on '' [home]"}}},
    {.name = "ReconnectFailsOnce",
     .scenario = MovedOnto().Fail("WlanConnect", ERROR_ACCESS_DENIED, -1, 1),
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'",
               "connect 0 'home'"},
     .after = {{kBackHome}}},
    // The rest of the path still runs.
    {.name = "DisconnectFails",
     .scenario = MovedOnto().Fail("WlanDisconnect", ERROR_ACCESS_DENIED),
     .result = ERROR_ACCESS_DENIED,
     .calls = kRestoreOn0,
     .after = {{kBackHome}}},
    {.name = "DisconnectMissing",
     .scenario = MovedOnto(),
     .missing = "WlanDisconnect",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    {.name = "DeleteMissing",
     .scenario = MovedOnto(),
     .missing = "WlanDeleteProfile",
     .calls = {"enum", "list 0", "disconnect 0", "connect 0 'home'"},
     .after = {{"connected on 'home' [qevadhoc,home]"}}},
    {.name = "ConnectMissing",
     .scenario = MovedOnto(),
     .missing = "WlanConnect",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'"},
     .after = {{"disconnected on '' [home]"}}},
    // Nothing deleted, nothing disconnected, and a list that cannot be read
    // is not a network that is not listed: its error is the result.
    {.name = "EveryListReadFails",
     .scenario = MovedOnto()
                     .Interface("connected", "home", {kHome, kAdhoc})
                     .Fail("WlanGetAvailableNetworkList", ERROR_NDIS_DOT11_POWER_STATE_INVALID),
     .result = ERROR_NDIS_DOT11_POWER_STATE_INVALID,
     .calls = {"enum", "list 0", "list 0", "list 0", "list 1", "list 1", "list 1"}},
    {.name = "NetworkListMissing",
     .scenario = MovedOnto(),
     .missing = "WlanGetAvailableNetworkList",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum"}},
    {.name = "FreeMemoryMissing",
     .scenario = MovedOnto(),
     .missing = "WlanFreeMemory",
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    // Version 1 of the API knows the network under its longer name only.
    {.name = "Version1ProfileName",
     .scenario = WlanScenario()
                     .NegotiatedVersion(1)
                     .Interface("ad_hoc_network_formed", "qevadhoc-adhoc",
                                {kAdhocConnected, AdhocListing(true, "qevadhoc-adhoc")})
                     .Stores("home", "infrastructure"),
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc-adhoc'", "connect 0 'home'"},
     .after = {{"connected on 'home' [qevadhoc,home]"}}},
};

// The ad hoc connection is still being made when the stop comes: the stop
// takes the whole way back, whether the service says so through the
// interface's current connection or, without the query, the busy interface
// lists the network.
const RestoreCase kForming[] = {
    {.name = "AssociatingOnTheAdhocProfile",
     .scenario = WlanScenario()
                     .Interface("associating", "qevadhoc", {kAdhoc})
                     .Stores("home", "infrastructure"),
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    {.name = "AssociatingWithoutTheQuery",
     .scenario = WlanScenario()
                     .Interface("associating", "qevadhoc", {kAdhoc})
                     .Stores("home", "infrastructure"),
     .missing = "WlanQueryInterface",
     .calls = {"enum", "list 0", "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    // A query that keeps failing tells nothing: the listing decides.
    {.name = "QueryFailsOnAFormedNetwork",
     .scenario = MovedOnto().Fail("WlanQueryInterface", ERROR_SERVICE_NOT_ACTIVE),
     .calls = kRestoreOn0,
     .after = {{kBackHome}}},
};

// The ad hoc network is listed but the interface is not on it.
const RestoreCase kNotOnIt[] = {
    // The request was accepted but the network never formed (drivers without
    // ad hoc support): the interface sits idle, and the saved network is
    // asked for again.
    {.name = "NeverFormedRejoinsTheSavedNetwork",
     .scenario = WlanScenario().Interface("disconnected", "", {kAdhoc}).Stores("home",
                                                                              "infrastructure"),
     .result = FENMARK_NO_NETWORK,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .after = {{kBackHome}}},
    {.name = "NeverFormedAndTheWayBackRefused",
     .scenario = WlanScenario()
                     .Interface("disconnected", "", {kAdhoc})
                     .Stores("home", "infrastructure")
                     .Fail("WlanConnect", ERROR_ACCESS_DENIED),
     .result = ERROR_ACCESS_DENIED,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'", "connect 0 'home'", "connect 0 'home'",
               "connect 0 'home'"},
     .after = {{"disconnected on '' [home]"}}},
    {.name = "NeverFormedFromAnIdleInterface",
     .scenario = WlanScenario().Interface("disconnected", "", {kAdhoc}),
     .saved = "",
     .result = FENMARK_NO_NETWORK,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'"},
     .after = {{"disconnected on '' []"}}},
    // A network the user chose meanwhile is left alone.
    {.name = "OnANetworkTheUserChose",
     .scenario = WlanScenario()
                     .Interface("connected", "cafe", {InfrastructureListing("cafe", true), kAdhoc})
                     .Stores("home", "infrastructure"),
     .result = FENMARK_NO_NETWORK,
     .calls = {"enum", "list 0", "delete 0 'qevadhoc'"},
     .after = {{"connected on 'cafe' [cafe,home]"}}},
};

std::string CaseName(const ::testing::TestParamInfo<RestoreCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Paths, RestoreSavedNetworkTest, ::testing::ValuesIn(kPaths), CaseName);
INSTANTIATE_TEST_SUITE_P(EdgeCases, RestoreSavedNetworkTest, ::testing::ValuesIn(kEdgeCases),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Forming, RestoreSavedNetworkTest, ::testing::ValuesIn(kForming),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(NotOnIt, RestoreSavedNetworkTest, ::testing::ValuesIn(kNotOnIt),
                         CaseName);

class RestoreWithoutApiTest : public WlanScenarioTest {};

// Without the API nothing can be called or released.
TEST_F(RestoreWithoutApiTest, Gives126AndTouchesNothing) {
  SaveOldProfileName(TEXT("home"));
  std::optional<std::string> settingsBefore = SettingsFileBytes();
  WlanService service{WlanFunctionTable{}};

  EXPECT_EQ(RestoreSavedNetwork(service), FENMARK_API_NOT_AVAILABLE);
  EXPECT_EQ(SettingsFileBytes(), settingsBefore);
}

} // namespace
} // namespace fenmark::test
