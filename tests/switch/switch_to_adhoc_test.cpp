// The wireless half of the start, run against the simulated service: which
// interface it moves, what it asks of the service and in which order, what
// it remembers in the settings file, and that it gives back every block.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adhoc_switch.h"
#include "saved_network.h"
#include "scoped_variable.h"
#include "wlan_scenario.h"

namespace fenmark::test {
namespace {

using ::testing::ElementsAreArray;

struct SwitchCase {
  std::string name;
  WlanScenario scenario;
  // The entry point put aside, as if wlanapi.dll lacked it.
  std::string missing = "";
  DWORD result = 0;
  std::vector<std::string> calls;
  // The name the settings file holds afterwards; nullopt: left untouched.
  std::optional<std::string> saved = std::nullopt;
  // InterfaceSummary afterwards; nullopt: the service's state is untouched.
  std::optional<std::vector<std::string>> after = std::nullopt;
  // USERPROFILE names a directory that does not exist.
  bool profileDirectoryMissing = false;
};

void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

// What the settings file held when each connection was asked for: the name
// must be saved first, since the connection may take away the network. The
// test hands the service a table whose WlanConnect notes it.
std::optional<std::string> g_savedAtConnect;
decltype(&::WlanConnect) g_serviceConnect = nullptr;

DWORD WINAPI ConnectNotingSavedName(HANDLE clientHandle, const GUID *interfaceGuid,
                                    PCWLAN_CONNECTION_PARAMETERS parameters, PVOID reserved) {
  WCHAR buffer[WLAN_MAX_NAME_LENGTH];
  LoadOldProfileName(buffer);
  g_savedAtConnect = Narrow(buffer);
  return g_serviceConnect(clientHandle, interfaceGuid, parameters, reserved);
}

void NoteSavedNameAtConnect(WlanFunctionTable &table) {
  g_savedAtConnect.reset();
  g_serviceConnect = table.WlanConnect;
  if (g_serviceConnect)
    table.WlanConnect = &ConnectNotingSavedName;
}

class SwitchToAdhocTest : public WlanScenarioTest,
                          public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchToAdhocTest, TakesItsPath) {
  const SwitchCase &c = GetParam();
  Start(c.scenario, c.missing, "stale", NoteSavedNameAtConnect);
  std::optional<std::string> settingsBefore = SettingsFileBytes();
  std::optional<ScopedVariable> missingProfile;
  if (c.profileDirectoryMissing)
    missingProfile.emplace("USERPROFILE", "/nonexistent/fenmark-profile");
  std::vector<std::string> stateBefore = InterfaceSummary();

  EXPECT_EQ(SwitchToAdhoc(Service(), Ownership(), kTestPacing), c.result);

  EXPECT_THAT(CallSummary(), ElementsAreArray(c.calls));
  ExpectConstantArguments();
  ExpectBlocksAccountedFor(Sim(), c.missing != "WlanFreeMemory");
  missingProfile.reset();
  if (c.saved)
    EXPECT_EQ(SavedName(), *c.saved);
  else
    EXPECT_EQ(SettingsFileBytes(), settingsBefore);
  // Every connection request, the ad hoc one and any way back, comes after
  // the name is saved.
  if (g_serviceConnect && !Sim().CallsTo("WlanConnect").empty()) {
    EXPECT_EQ(g_savedAtConnect, c.saved);
  }
  if (!c.after) {
    EXPECT_THAT(InterfaceSummary(), ElementsAreArray(stateBefore)) << "nothing changed";
    return;
  }
  // Where the user ends up once the service has done what it was asked.
  Sim().Settle();
  EXPECT_THAT(InterfaceSummary(), ElementsAreArray(*c.after));
}

const nlohmann::json kHome = InfrastructureListing("home", true);
const nlohmann::json kAdhoc = AdhocListing(false);
const nlohmann::json kAdhocConnected = AdhocListing(true);

const std::string kOnAdhoc = "ad_hoc_network_formed on 'qevadhoc'";

// One case per way through the switch.
const SwitchCase kPaths[] = {
    {.name = "EnumerationMissing",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}),
     .missing = "WlanEnumInterfaces",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {}},
    {.name = "EnumerationFails",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome})
                     .Fail("WlanEnumInterfaces", ERROR_SERVICE_NOT_ACTIVE),
     .result = ERROR_SERVICE_NOT_ACTIVE,
     .calls = {"enum"}},
    {.name = "NoInterface",
     .scenario = WlanScenario(),
     .result = FENMARK_NO_WIRELESS_INTERFACE,
     .calls = {"enum"}},
    {.name = "ListedAndConnectedOnFormedInterface",
     .scenario = WlanScenario()
                     .Interface("disconnected", "", {InfrastructureListing("cafe")})
                     .Interface("ad_hoc_network_formed", "qevadhoc", {kAdhocConnected}),
     .result = FENMARK_CONNECTION_ACTIVE,
     .calls = {"enum", "list 0", "list 1"}},
    {.name = "ListedOnConnectedInterface",
     .scenario = WlanScenario().Interface("connected", "home", {kHome, kAdhoc}),
     .calls = {"enum", "list 0", "disconnect 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    {.name = "ListedOnInterfaceNotReady",
     .scenario = WlanScenario().Interface("not_ready", "", {kAdhoc}),
     .calls = {"enum", "list 0", "connect 0 'qevadhoc'"},
     .saved = "",
     .after = {{kOnAdhoc + " [qevadhoc]"}}},
    {.name = "NotListedChosenInterfaceConnected",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}),
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    {.name = "NotListedChosenInterfaceDisconnected",
     .scenario = WlanScenario().Interface("disconnected", "", {InfrastructureListing("cafe")}),
     .calls = {"enum", "list 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "",
     .after = {{kOnAdhoc + " [cafe,qevadhoc]"}}},
};

const SwitchCase kEdgeCases[] = {
    // The third interface is never read, and no profile is set.
    {.name = "ListedOnSecondOfThreeWhileConnectedElsewhere",
     .scenario =
         WlanScenario()
             .Interface("connected", "home", {kHome})
             .Interface("connected", "office", {InfrastructureListing("office", true), kAdhoc})
             .Interface("disconnected"),
     .calls = {"enum", "list 0", "list 1", "disconnect 1", "connect 1 'qevadhoc'"},
     .saved = "office",
     .after = {{"connected on 'home' [home]", kOnAdhoc + " [office,qevadhoc]",
                "disconnected on '' []"}}},
    {.name = "LaterMatchingEntryConnected",
     .scenario = WlanScenario().Interface("connected", "home", {kAdhoc, kHome, kAdhocConnected}),
     .result = FENMARK_CONNECTION_ACTIVE,
     .calls = {"enum", "list 0"}},
    {.name = "ListedConnectedOnDisconnectedInterface",
     .scenario = WlanScenario().Interface("disconnected", "", {kAdhocConnected}),
     .calls = {"enum", "list 0", "connect 0 'qevadhoc'"},
     .saved = "",
     .after = {{kOnAdhoc + " [qevadhoc]"}}},
    // The last idle interface wins; an empty list counts as read.
    {.name = "ThirdOfFourDisconnectedChosen",
     .scenario = WlanScenario()
                     .Interface("disconnected", "", {InfrastructureListing("cafe")})
                     .Interface("connected", "home", {kHome})
                     .Interface("disconnected")
                     .Interface("connected", "work", {InfrastructureListing("work", true)}),
     .calls = {"enum", "list 0", "list 1", "list 2", "list 3", "set 2", "connect 2 'qevadhoc'"},
     .saved = "",
     .after = {{"disconnected on '' [cafe]", "connected on 'home' [home]", kOnAdhoc + " [qevadhoc]",
                "connected on 'work' [work]"}}},
    {.name = "NoneDisconnectedLastChosen",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome})
                     .Interface("associating")
                     .Interface("connected", "cafe", {InfrastructureListing("cafe", true)}),
     .calls = {"enum", "list 0", "list 1", "list 2", "disconnect 2", "set 2", "connect 2 'qevadhoc'"},
     .saved = "cafe",
     .after = {{"connected on 'home' [home]", "disconnected on '' []",
                kOnAdhoc + " [cafe,qevadhoc]"}}},
    // The fresh list of the chosen interface fails too: its network's name
    // cannot be read, so it is not left.
    {.name = "EveryListReadFails",
     .scenario = WlanScenario()
                     .Interface("disconnected")
                     .Interface("connected", "home", {kHome})
                     .Fail("WlanGetAvailableNetworkList", ERROR_NDIS_DOT11_POWER_STATE_INVALID),
     .result = ERROR_NDIS_DOT11_POWER_STATE_INVALID,
     .calls = {"enum", "list 0", "list 1"}},
    {.name = "UnreadableDisconnectedInterfaceNotChosen",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome})
                     .Interface("disconnected")
                     .Interface("connected", "work", {InfrastructureListing("work", true)})
                     .Fail("WlanGetAvailableNetworkList", ERROR_NDIS_DOT11_POWER_STATE_INVALID, 1),
     .calls = {"enum", "list 0", "list 1", "list 2", "disconnect 2", "set 2", "connect 2 'qevadhoc'"},
     .saved = "work",
     .after = {{"connected on 'home' [home]", "disconnected on '' []",
                kOnAdhoc + " [work,qevadhoc]"}}},
    // Stored but listed nowhere: setting it fails with "already exists".
    {.name = "ProfileAlreadyStored",
     .scenario = WlanScenario().Interface("disconnected").Stores("qevadhoc", "independent"),
     .calls = {"enum", "list 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "",
     .after = {{kOnAdhoc + " [qevadhoc]"}}},
    // Refused after the interface left its network: the way back is taken
    // before the refusal is reported, and it removes the ad hoc profile, as
    // the stop's does.
    {.name = "ConnectRefusedRejoinsTheDisplacedNetwork",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome})
                     .Fail("WlanConnect", ERROR_ACCESS_DENIED, -1, 1),
     .result = ERROR_ACCESS_DENIED,
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'", "enum",
               "delete 0 'qevadhoc'", "connect 0 'home'"},
     .saved = "home",
     .after = {{"connected on 'home' [home]"}}},
    {.name = "ConnectRefusedOnTheListedPathRejoins",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome, kAdhoc})
                     .Fail("WlanConnect", ERROR_ACCESS_DENIED, -1, 1),
     .result = ERROR_ACCESS_DENIED,
     .calls = {"enum", "list 0", "disconnect 0", "connect 0 'qevadhoc'", "enum",
               "delete 0 'qevadhoc'", "connect 0 'home'"},
     .saved = "home",
     .after = {{"connected on 'home' [home]"}}},
    // A driver that refuses the ad hoc profile: the request then fails for
    // want of it, and the refusal is what the start reports.
    {.name = "ProfileRefusedRejoins",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome})
                     .Fail("WlanSetProfile", ERROR_BAD_PROFILE),
     .result = ERROR_BAD_PROFILE,
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'", "enum",
               "delete 0 'qevadhoc'", "connect 0 'home'"},
     .saved = "home",
     .after = {{"connected on 'home' [home]"}}},
    // An idle interface had nothing to go back to.
    {.name = "ConnectRefusedOnAnIdleInterface",
     .scenario = WlanScenario()
                     .Interface("disconnected", "", {InfrastructureListing("cafe")})
                     .Fail("WlanConnect", ERROR_ACCESS_DENIED),
     .result = ERROR_ACCESS_DENIED,
     .calls = {"enum", "list 0", "set 0", "connect 0 'qevadhoc'", "enum", "delete 0 'qevadhoc'"},
     .saved = "",
     .after = {{"disconnected on '' [cafe]"}}},
    // What the switch needs is known missing before anything changes.
    {.name = "ConnectMissing",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}),
     .missing = "WlanConnect",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum", "list 0"}},
    {.name = "ConnectMissingOnTheListedPath",
     .scenario = WlanScenario().Interface("connected", "home", {kHome, kAdhoc}),
     .missing = "WlanConnect",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum", "list 0"}},
    {.name = "DisconnectMissing",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}),
     .missing = "WlanDisconnect",
     .calls = {"enum", "list 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    {.name = "SetProfileMissing",
     .scenario = WlanScenario().Interface("disconnected"),
     .missing = "WlanSetProfile",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum", "list 0"}},
    // The chosen interface is connected, and without the list its network's
    // name cannot be read.
    {.name = "NetworkListMissing",
     .scenario =
         WlanScenario().Interface("disconnected").Interface("connected", "home", {kHome, kAdhoc}),
     .missing = "WlanGetAvailableNetworkList",
     .result = FENMARK_API_NOT_AVAILABLE,
     .calls = {"enum"}},
    {.name = "FreeMemoryMissing",
     .scenario = WlanScenario().Interface("connected", "home", {kHome, kAdhoc}),
     .missing = "WlanFreeMemory",
     .calls = {"enum", "list 0", "disconnect 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    // Version 1 of the API knows the network under its longer name only.
    {.name = "Version1ProfileName",
     .scenario = WlanScenario().NegotiatedVersion(1).Interface(
         "disconnected", "", {AdhocListing(true), AdhocListing(false, "qevadhoc-adhoc")}),
     .calls = {"enum", "list 0", "connect 0 'qevadhoc-adhoc'"},
     .saved = "",
     .after = {{"ad_hoc_network_formed on 'qevadhoc-adhoc' [qevadhoc,qevadhoc-adhoc]"}}},
};

// The switch never leaves a network whose exact name it has not saved where
// the stop will find it: it refuses, and nothing changes.
const std::string kLineBreakName = "home\nold_profile_name=evil";
const std::string kUnterminatedName(WLAN_MAX_NAME_LENGTH, 'n');
const SwitchCase kRefusals[] = {
    {.name = "ConnectedButNoListingShowsIt",
     .scenario = WlanScenario().Interface("connected", "home", {InfrastructureListing("home")}),
     .result = ERROR_NOT_FOUND,
     .calls = {"enum", "list 0"}},
    {.name = "ListedOnAConnectedInterfaceButNoListingShowsIt",
     .scenario = WlanScenario().Interface("connected", "home", {InfrastructureListing("home"), kAdhoc}),
     .result = ERROR_NOT_FOUND,
     .calls = {"enum", "list 0"}},
    {.name = "NameWithALineBreak",
     .scenario = WlanScenario().Interface("connected", kLineBreakName,
                                          {InfrastructureListing(kLineBreakName, true)}),
     .result = ERROR_INVALID_NAME,
     .calls = {"enum", "list 0"}},
    // A name that fills its whole field has no terminator to end it.
    {.name = "NameWithoutATerminator",
     .scenario = WlanScenario().Interface(
         "connected", "",
         {{{"profileName", kUnterminatedName},
           {"ssid", "long"},
           {"bssType", "infrastructure"},
           {"connectable", true},
           {"flags", WLAN_AVAILABLE_NETWORK_HAS_PROFILE | WLAN_AVAILABLE_NETWORK_CONNECTED}}}),
     .result = ERROR_INVALID_NAME,
     .calls = {"enum", "list 0"}},
    {.name = "SettingsFileCannotBeWritten",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}),
     .result = ERROR_PATH_NOT_FOUND,
     .calls = {"enum", "list 0"},
     .profileDirectoryMissing = true},
    {.name = "SettingsFileCannotBeWrittenForAnIdleInterface",
     .scenario = WlanScenario().Interface("disconnected"),
     .result = ERROR_PATH_NOT_FOUND,
     .calls = {"enum", "list 0"},
     .profileDirectoryMissing = true},
    {.name = "SettingsFileCannotBeWrittenOnTheListedPath",
     .scenario = WlanScenario().Interface("connected", "home", {kHome, kAdhoc}),
     .result = ERROR_PATH_NOT_FOUND,
     .calls = {"enum", "list 0"},
     .profileDirectoryMissing = true},
};

// Busy interfaces, what the driver can do, and whether the network formed.
const SwitchCase kRealService[] = {
    // Joining a network that no listing names: not taken, nothing changes.
    {.name = "BusyJoiningAnUnnamedNetwork",
     .scenario = WlanScenario().Interface("associating", "home", {InfrastructureListing("home")}),
     .result = FENMARK_BUSY,
     .calls = {"enum", "list 0"}},
    {.name = "BusyOnTheListedPath",
     .scenario = WlanScenario().Interface("disconnecting", "", {kAdhoc}),
     .result = FENMARK_BUSY,
     .calls = {"enum", "list 0"}},
    // Busy, but its list shows the network it is on: that one is saved.
    {.name = "BusyOnANamedNetwork",
     .scenario = WlanScenario().Interface("authenticating", "home", {kHome}),
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    // A disconnected interface is still preferred to a busy one.
    {.name = "DisconnectedPreferredToBusy",
     .scenario = WlanScenario().Interface("disconnected").Interface("associating", "home"),
     .calls = {"enum", "list 0", "list 1", "set 0", "connect 0 'qevadhoc'"},
     .saved = "",
     .after = {{kOnAdhoc + " [qevadhoc]", "connected on 'home' [home]"}}},
    // The driver says in advance that it cannot form the network.
    {.name = "DriverWithoutAdhocPairs",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}).AdhocPairs({}),
     .result = FENMARK_NOT_SUPPORTED,
     .calls = {"enum", "list 0"}},
    {.name = "DriverWithoutWepInAdhocMode",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome, kAdhoc})
                     .AdhocPairs({{"open", "none"}, {"open", "WEP104"}, {"RSNA_PSK", "CCMP"}}),
     .result = FENMARK_NOT_SUPPORTED,
     .calls = {"enum", "list 0"}},
    // A failing query is no answer: the switch goes on.
    {.name = "PairsQueryFailsOnce",
     .scenario = WlanScenario()
                     .Interface("connected", "home", {kHome})
                     .Fail("WlanQueryInterface", ERROR_SERVICE_NOT_ACTIVE, -1, 1),
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    // Accepted is not done: the start sees the network form ...
    {.name = "FormsAfterSomePolls",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}).ConnectPolls(5),
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{kOnAdhoc + " [home,qevadhoc]"}}},
    // ... or fail, and goes back before it says so.
    {.name = "FailsToForm",
     .scenario =
         WlanScenario().Interface("connected", "home", {kHome}).ConnectPolls(3).AdhocOutcome("fails"),
     .result = FENMARK_ADHOC_NOT_FORMED,
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'", "enum",
               "delete 0 'qevadhoc'", "connect 0 'home'"},
     .saved = "home",
     .after = {{"connected on 'home' [home]"}}},
    {.name = "NeverForms",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}).AdhocOutcome("never"),
     .result = FENMARK_TIMEOUT,
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'", "enum",
               "disconnect 0", "delete 0 'qevadhoc'", "connect 0 'home'"},
     .saved = "home",
     .after = {{"connected on 'home' [home]"}}},
    // An idle interface has nothing to go back to; the attempt is called off.
    {.name = "NeverFormsOnAnIdleInterface",
     .scenario = WlanScenario().Interface("disconnected").AdhocOutcome("never"),
     .result = FENMARK_TIMEOUT,
     .calls = {"enum", "list 0", "set 0", "connect 0 'qevadhoc'", "enum", "disconnect 0",
               "delete 0 'qevadhoc'"},
     .saved = "",
     .after = {{"disconnected on '' []"}}},
    // Without the query the start cannot see the outcome: accepted stands.
    {.name = "WithoutTheQueryAcceptedStands",
     .scenario = WlanScenario().Interface("connected", "home", {kHome}).AdhocOutcome("never"),
     .missing = "WlanQueryInterface",
     .calls = {"enum", "list 0", "disconnect 0", "set 0", "connect 0 'qevadhoc'"},
     .saved = "home",
     .after = {{"associating on 'qevadhoc' [home,qevadhoc]"}}},
};

std::string CaseName(const ::testing::TestParamInfo<SwitchCase> &info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Paths, SwitchToAdhocTest, ::testing::ValuesIn(kPaths), CaseName);
INSTANTIATE_TEST_SUITE_P(EdgeCases, SwitchToAdhocTest, ::testing::ValuesIn(kEdgeCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Refusals, SwitchToAdhocTest, ::testing::ValuesIn(kRefusals), CaseName);
INSTANTIATE_TEST_SUITE_P(RealService, SwitchToAdhocTest, ::testing::ValuesIn(kRealService),
                         CaseName);

class SwitchWithoutApiTest : public WlanScenarioTest {};

// Without the API nothing can be called, released or remembered.
TEST_F(SwitchWithoutApiTest, Gives126AndTouchesNothing) {
  SaveOldProfileName(TEXT("stale"));
  std::optional<std::string> settingsBefore = SettingsFileBytes();
  WlanService service{WlanFunctionTable{}};

  SwitchOwnership ownership;
  EXPECT_EQ(SwitchToAdhoc(service, ownership), FENMARK_API_NOT_AVAILABLE);
  EXPECT_EQ(SettingsFileBytes(), settingsBefore);
}

} // namespace
} // namespace fenmark::test
