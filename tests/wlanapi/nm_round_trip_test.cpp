// Whole round trips of the unchanged libFenmark.so through its exported
// functions, in network namespaces of the test's own, with the Native Wifi
// API that it finds beside itself (libwlanapi.so) driving the mock
// NetworkManager on a bus of the test's own. After each call the mock's
// devices, active connections and saved connections are what a user would
// see.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "as_user.h"
#include "fenmark_library.h"
#include "private_bus.h"
#include "probe_netns_fixture.h"
#include "scratch_directory.h"

namespace fenmark::test {
namespace {

using Json = nlohmann::json;
using testing::ElementsAreArray;
using testing::HasSubstr;

const std::string CAFE = "Caf\u00e9 \u2615 \u5bb6";

Json Wifi(const std::string &name, const std::string &address, const std::string &active,
          Json points) {
  Json device = {{"interface", name}, {"hwAddress", address}, {"accessPoints", points}};
  if (!active.empty())
    device["active"] = active;
  return device;
}

Json Point(const std::string &ssid, const std::string &bssid) {
  return {{"ssid", ssid}, {"bssid", bssid}, {"secured", true}};
}

Json Saved(const std::string &id, const std::string &ssid, Json extra = Json::object()) {
  Json connection = {{"id", id}, {"ssid", ssid}};
  connection.update(extra);
  return connection;
}

// wlan0 on the infrastructure connection `name`, whose network is in range.
Json OnNetwork(const std::string &name) {
  return {{"devices", {Wifi("wlan0", "02:00:00:00:00:01", name, {Point("home", "02:aa::01")})}},
          {"connections", {Saved(name, "home")}}};
}

// A leftover of an earlier start: wlan0 is on this service's own ad hoc
// connection, and the user's "home" is saved.
Json AdhocActive() {
  return {{"devices",
           {Wifi("wlan0", "02:00:00:00:00:01", "qevadhoc", {Point("home", "02:aa::01")})}},
          {"connections",
           {Saved("home", "home"),
            Saved("qevadhoc", "qevadhoc",
                  {{"mode", "adhoc"}, {"interface", "wlan0"}, {"createdHere", true}})}}};
}

// wlan0 on "home" and wlan1 idle: the idle interface is the one switched,
// and the user's network stays up.
Json SecondInterfaceIdle() {
  Json scenario = OnNetwork("home");
  scenario["devices"].push_back(Wifi("wlan1", "02:00:00:00:00:02", "", Json::array()));
  return scenario;
}

// 261 UTF-16 units: 201 letters and 30 characters outside the basic plane.
// Cut to the 256 units of the field, the last pair would be split.
const std::string LONG_NAME = std::string(201, 'n') + [] {
  std::string clefs;
  for (int i = 0; i < 30; ++i)
    clefs += "\U0001D11E";
  return clefs;
}();

Json With(Json scenario, const Json &extra) {
  scenario.update(extra);
  return scenario;
}

Json WithDevice(Json scenario, const std::string &key, const Json &value) {
  scenario["devices"][0][key] = value;
  return scenario;
}

// wlan0 on "home" and wlan1 idle, both with one permanent address.
Json TwinDevices() {
  Json scenario = SecondInterfaceIdle();
  scenario["devices"][1]["hwAddress"] = scenario["devices"][0]["hwAddress"];
  return scenario;
}

// polkit's one answer for every change the start and the stop ask for, as
// the real stack's rules give it to one of its users.
Json EveryChangeAnswered(Json scenario, const char *answer) {
  for (const char *permission :
       {"network-control", "settings.modify.own", "settings.modify.system", "wifi.scan"})
    scenario["permissions"][std::string("org.freedesktop.NetworkManager.") + permission] = answer;
  return scenario;
}

Json WithPrivate(Json scenario) {
  scenario["connections"].push_back(Saved("theirs", "theirs", {{"private", true}}));
  return scenario;
}

// wlan0 on "home" (#0); a second "home" (#1) bound to wlan0 and stamped in
// 2100.
Json TwoHomes() {
  Json scenario = OnNetwork("home");
  scenario["connections"].push_back(
      Saved("home", "home", {{"interface", "wlan0"}, {"timestamp", 4102444800}}));
  return scenario;
}

// What a user would see: each device as "interface: state on 'id' #n",
// where #n ends the UUID of one of the scenario's connections and #ours
// stands for the connection this service added; the active connections as
// "id on interface"; the saved ones by id, this service's own marked *, with
// what else a user would notice: [memory] kept only in memory (nothing on
// disk), [blocked] its autoconnect blocked, [private] another user's.
struct Seen {
  std::vector<std::string> devices;
  std::vector<std::string> active;
  std::vector<std::string> saved;
};

std::string UuidMark(const std::string &uuid) {
  const std::string scenario = "00000000-0000-4000-8000-";
  if (uuid.empty())
    return "";
  if (uuid.rfind(scenario, 0) != 0)
    return " #ours";
  return " #" + std::to_string(std::stoull(uuid.substr(scenario.size())));
}

Seen Look(const Json &state) {
  Seen seen;
  for (const Json &d : state["devices"])
    seen.devices.push_back(d["interface"].get<std::string>() + ": " +
                           std::to_string(d["state"].get<int>()) + " on '" +
                           d["activeConnection"].get<std::string>() + "'" +
                           UuidMark(d["activeUuid"].get<std::string>()));
  for (const Json &a : state["active"])
    for (const Json &on : a["devices"])
      seen.active.push_back(a["id"].get<std::string>() + " on " + on.get<std::string>());
  for (const Json &c : state["connections"])
    seen.saved.push_back(c["id"].get<std::string>() + (c["createdHere"].get<bool>() ? "*" : "") +
                         (c["inMemory"].get<bool>() ? " [memory]" : "") +
                         (c["autoconnectBlocked"].get<bool>() ? " [blocked]" : "") +
                         (c["private"].get<bool>() ? " [private]" : ""));
  return seen;
}

// Each device's active connection by UUID, "" for none.
std::map<std::string, std::string> ActiveUuids(const Json &state) {
  std::map<std::string, std::string> uuids;
  for (const Json &d : state["devices"])
    uuids[d["interface"].get<std::string>()] = d["activeUuid"].get<std::string>();
  return uuids;
}

// A start that fails, whatever the number: for rows where the library is
// about to say more exactly what failed.
constexpr uint32_t ANY_FAILURE = 0xffffffffu;

struct RoundTrip {
  const char *name;
  Json scenario; // null: NetworkManager is not on the bus
  std::string savedBefore;
  uint32_t startResult;
  std::optional<Seen> afterStart; // none: not asserted (see the row)
  uint32_t stopResult;
  Seen afterStop;
  std::string savedAfter; // qevadhoc.ini's old_profile_name, "-" when no file
  // NetworkManager's methods that refuse the host, as for a user whom
  // NetworkManager does not let change the network.
  std::vector<std::string> refused = {};
  // Why the row cannot pass against the library as it is, or null.
  const char *waitsFor = nullptr;
  // The device was already on the ad hoc network before the start (left
  // over from an earlier one): the stop goes back to the saved name, not to
  // where the device was.
  bool fromLeftover = false;
  // The host runs as this user, not root: the start and the stop in a child
  // that has become the user (the state between them is not looked at).
  const char *caller = nullptr;
};

void PrintTo(const RoundTrip &row, std::ostream *out) { *out << row.name; }

// libwlanapi.so's path beside libFenmark.so.
std::string BesideTheLibrary() {
  const std::string library = FENMARK_LIBRARY_PATH;
  return library.substr(0, library.rfind('/')) + "/libwlanapi.so";
}

class NmRoundTripTest : public ProbeNetnsTest, public testing::WithParamInterface<RoundTrip> {
protected:
  void SetUp() override {
    ProbeNetnsTest::SetUp();
    if (IsSkipped())
      return;
    ASSERT_EQ(UnsafeSystemBusReason(), "");
    setenv("USERPROFILE", home_.Path().c_str(), 1);
    // The library's own rule: without FENMARK_WLANAPI it takes the
    // libwlanapi.so installed beside it.
    unsetenv("FENMARK_WLANAPI");
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's dlopen interceptor makes the sanitizer's runtime
    // the caller, so libFenmark.so's RUNPATH of $ORIGIN is never searched.
    // Name the very file beside the library instead; the ordinary build
    // proves the RUNPATH.
    setenv("FENMARK_WLANAPI", BesideTheLibrary().c_str(), 1);
#endif
    ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
    try {
      bus_ = std::make_unique<PrivateBus>();
      if (!GetParam().scenario.is_null()) {
        mock_ = std::make_unique<MockNetworkManager>(bus_->Directory());
        mock_->Load(GetParam().scenario);
        for (const std::string &method : GetParam().refused)
          mock_->Refuse(method);
      }
    } catch (const std::exception &error) {
      FAIL() << error.what();
    }
  }

  std::string SettingsPath() const { return (home_.Path() / "qevadhoc.ini").string(); }

  std::string SavedName() const {
    std::ifstream in(SettingsPath());
    if (!in)
      return "-";
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("old_profile_name=", 0) == 0)
        return line.substr(17);
    return "";
  }

  Json State() const { return mock_ ? mock_->State() : Json{{"devices", Json::array()}}; }

  void ExpectSeen(const Json &state, const std::optional<Seen> &expected, const char *when) const {
    if (!mock_ || !expected)
      return;
    const Seen seen = Look(state);
    EXPECT_THAT(seen.devices, ElementsAreArray(expected->devices)) << when;
    EXPECT_THAT(seen.active, ElementsAreArray(expected->active)) << when;
    EXPECT_THAT(seen.saved, ElementsAreArray(expected->saved)) << when;
  }

  ScratchDirectory home_;
  const FenmarkLibrary &library_ = LoadFenmark();
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<MockNetworkManager> mock_;
};


// The module that the start bound is the one beside libFenmark.so.
bool LoadedBesideTheLibrary() {
  const std::string beside = BesideTheLibrary();
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(beside) != std::string::npos;
}

// Every row: a stop that reports success leaves every device on the very
// connection (UUID) it had before the start; otherwise a result says what
// failed.
TEST_P(NmRoundTripTest, StartAndStop) {
  const RoundTrip &row = GetParam();
  if (row.waitsFor)
    GTEST_SKIP() << "waits for " << row.waitsFor;
  if (!row.savedBefore.empty())
    std::ofstream(SettingsPath()) << "[wlan]\nold_profile_name=" << row.savedBefore << "\n";
  const auto before = ActiveUuids(State());
  if (row.caller) {
    if (geteuid() != 0)
      GTEST_SKIP() << "becoming another user needs root";
    std::filesystem::permissions(home_.Path(), std::filesystem::perms::all);
    // The build tree may lie where only root enters (a clone under a
    // mktemp -d directory): the caller loads a copy of libwlanapi.so that it
    // can read.
    const std::filesystem::path readable = home_.Path() / "libwlanapi.so";
    std::filesystem::copy_file(BesideTheLibrary(), readable);
    std::filesystem::permissions(readable, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
    const std::vector<std::uint32_t> results = AsUser(*bus_, row.caller, [&] {
      setenv("FENMARK_WLANAPI", readable.c_str(), 1);
      uint32_t started = 99;
      FenmarkContext *context = library_.start(&started);
      if (!context)
        return std::vector<std::uint32_t>{started};
      return std::vector<std::uint32_t>{started, library_.stop(context)};
    });
    ASSERT_EQ(results.size(), 2u) << "the child ran no start and stop: " << results.front();
    EXPECT_EQ(results[0], row.startResult);
    EXPECT_EQ(results[1], row.stopResult);
    const Json after = State();
    ExpectSeen(after, row.afterStop, "after the stop");
    EXPECT_EQ(SavedName(), row.savedAfter);
    EXPECT_EQ(ActiveUuids(after), before) << "the user's connections, as they were";
    return;
  }

  uint32_t result = 99;
  FenmarkContext *context = library_.start(&result);
  ASSERT_NE(context, nullptr);
  if (row.startResult == ANY_FAILURE)
    EXPECT_NE(result, 0u);
  else
    EXPECT_EQ(result, row.startResult);
  EXPECT_TRUE(LoadedBesideTheLibrary());
  ExpectSeen(State(), row.afterStart, "after the start");

  const uint32_t stopped = library_.stop(context);
  EXPECT_EQ(stopped, row.stopResult);
  const Json after = State();
  ExpectSeen(after, row.afterStop, "after the stop");
  EXPECT_EQ(SavedName(), row.savedAfter);
  if (stopped == 0 && !row.fromLeftover) {
    EXPECT_EQ(ActiveUuids(after), before) << "a stop that succeeds restores the very connections";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NmRoundTripTest,
    testing::Values(
        RoundTrip{"SwitchAndRestoreInfrastructure", OnNetwork("home"), "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {"home [blocked]", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home"},
        RoundTrip{"AdhocNetworkAlreadyActive", AdhocActive(), "home", 1230,
                  Seen{{"wlan0: 100 on 'qevadhoc' #1"}, {"qevadhoc on wlan0"}, {"home", "qevadhoc*"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home", {}, nullptr, true},
        RoundTrip{"NoWifiDevice",
                  {{"ethernet", {{{"interface", "eth0"}}}}, {"connections", {Saved("home", "home")}}},
                  "", 632,
                  Seen{{"eth0: 30 on ''"}, {}, {"home"}},
                  632,
                  {{"eth0: 30 on ''"}, {}, {"home"}},
                  "-"},
        RoundTrip{"NoNetworkManagerOnTheBus", nullptr, "", 1062, Seen{}, 1062, {}, "-"},
        RoundTrip{"ProfileNameOutsideAscii", OnNetwork(CAFE), "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {CAFE + " [blocked]", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on '" + CAFE + "' #0"}, {CAFE + " on wlan0"}, {CAFE}},
                  CAFE},
        // Nothing may change: the device stays on its network, and the
        // start says that it was refused: its ad hoc profile could not be
        // written (not that it was missing).
        RoundTrip{"NetworkManagerRefusesTheUser", OnNetwork("home"), "", ERROR_ACCESS_DENIED,
                  Seen{{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  1222,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home",
                  {"ActivateConnection", "Disconnect", "AddConnection", "Delete"}},
        // A caller who is not root, with polkit's answers as the real
        // stack's rules give them (tests/realstack): allowed, the round trip
        // works; refused, or asked for a password that no agent can take,
        // the start changes nothing and says so, and the stop has nothing
        // to undo.
        RoundTrip{"CallerAllowedByPolkit", EveryChangeAnswered(OnNetwork("home"), "yes"), "", 0,
                  std::nullopt, 0, {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home", {}, nullptr, false, "nobody"},
        RoundTrip{"CallerRefusedByPolkit", EveryChangeAnswered(OnNetwork("home"), "no"), "",
                  ERROR_ACCESS_DENIED, std::nullopt, 1222,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}}, "home", {}, nullptr,
                  false, "nobody"},
        RoundTrip{"CallerAskedForAPasswordWithoutAnAgent",
                  EveryChangeAnswered(OnNetwork("home"), "auth"), "", ERROR_ACCESS_DENIED,
                  std::nullopt, 1222, {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home", {}, nullptr, false, "nobody"},
        RoundTrip{"IdleSecondInterfaceIsTheOneSwitched", SecondInterfaceIdle(), "", 0,
                  Seen{{"wlan0: 100 on 'home' #0", "wlan1: 100 on 'qevadhoc' #ours"},
                       {"home on wlan0", "qevadhoc on wlan1"},
                       {"home", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0", "wlan1: 30 on ''"}, {"home on wlan0"}, {"home"}},
                  ""},
        // NetworkManager forms the ad hoc network a while after the request.
        RoundTrip{"AdhocNetworkFormsAfterADelay",
                  With(OnNetwork("home"), {{"activationDelayMs", 300}}), "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {"home [blocked]", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home"},
        // The ad hoc network fails after the supplicant's delay, as on a
        // driver that cannot form it: the user is put back on their network.
        // The activation is accepted and fails later: the start sees it,
        // takes the device back to the very connection it had, removes the
        // in-memory profile and says so; the stop has nothing left to undo.
        RoundTrip{"AdhocActivationFailsAfterADelay",
                  With(OnNetwork("home"), {{"activationDelayMs", 400},
                                           {"failingActivations", {"qevadhoc"}}}),
                  "", FENMARK_ADHOC_NOT_FORMED,
                  Seen{{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  ERROR_NO_NETWORK,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home"},
        // WEP on a driver without its cipher bits: NetworkManager would take
        // the request (it never reads them) and fail later, but the library
        // reads the missing WEP pairs first and changes nothing.
        RoundTrip{"WepWithoutTheDriversCipherBits",
                  WithDevice(OnNetwork("home"), "capabilities", 0x80), "", FENMARK_NOT_SUPPORTED,
                  Seen{{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  1222,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "-"},
        // A supplicant without WEP: NetworkManager refuses the activation
        // itself (1169 passed through); the user is put back on their
        // network and the profile removed.
        RoundTrip{"SupplicantWithoutWep", With(OnNetwork("home"), {{"supplicantWep", false}}), "",
                  ERROR_NO_MATCH,
                  Seen{{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  ERROR_NO_NETWORK,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home"},
        // rfkill: every Wi-Fi device unavailable. The request is refused
        // and the start's way back finds nothing to undo, nor does the stop.
        RoundTrip{"WifiSwitchedOff", With(OnNetwork("home"), {{"wirelessEnabled", false}}), "",
                  ERROR_NDIS_DOT11_POWER_STATE_INVALID,
                  Seen{{"wlan0: 20 on ''"}, {}, {"home"}},
                  ERROR_NO_NETWORK,
                  {{"wlan0: 20 on ''"}, {}, {"home"}},
                  ""},
        // Found out from the driver before anything changes.
        RoundTrip{"NoAdhocCapability", WithDevice(OnNetwork("home"), "capabilities", 0x7f), "",
                  FENMARK_NOT_SUPPORTED,
                  Seen{{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  1222,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "-"},
        // No permanent address: the current one changes at the start's
        // disconnect, and the interface must still be found by its GUID.
        RoundTrip{"NoPermanentAddress", WithDevice(OnNetwork("home"), "permHwAddress", ""), "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {"home [blocked]", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home"},
        RoundTrip{"TwoDevicesWithOneAddress", TwinDevices(), "", 0,
                  Seen{{"wlan0: 100 on 'home' #0", "wlan1: 100 on 'qevadhoc' #ours"},
                       {"home on wlan0", "qevadhoc on wlan1"},
                       {"home", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0", "wlan1: 30 on ''"}, {"home on wlan0"}, {"home"}},
                  ""},
        RoundTrip{"AnotherUsersPrivateConnection", WithPrivate(OnNetwork("home")), "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {"home [blocked]", "theirs [private]", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home", "theirs [private]"}},
                  "home"},
        // Two connections named "home": the one the user was on comes back,
        // not the one bound to the device (stamped later by a clock that
        // went back).
        RoundTrip{"TheExactHomeComesBack", TwoHomes(), "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {"home [blocked]", "home", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home", "home"}},
                  "home"},
        RoundTrip{"ConnectionVanishedMidCall",
                  With(OnNetwork("home"),
                       {{"vanished", {"/org/freedesktop/NetworkManager/Settings/99"}}}),
                  "", 0,
                  Seen{{"wlan0: 100 on 'qevadhoc' #ours"},
                       {"qevadhoc on wlan0"},
                       {"home [blocked]", "qevadhoc* [memory]"}},
                  0,
                  {{"wlan0: 100 on 'home' #0"}, {"home on wlan0"}, {"home"}},
                  "home"},
        // A name longer than the platform's field is never cut: the start
        // refuses before it takes the user off the network.
        RoundTrip{"NameLongerThanTheField", OnNetwork(LONG_NAME), "", ERROR_INVALID_NAME,
                  Seen{{"wlan0: 100 on '" + LONG_NAME + "' #0"}, {LONG_NAME + " on wlan0"},
                       {LONG_NAME}},
                  1222,
                  {{"wlan0: 100 on '" + LONG_NAME + "' #0"}, {LONG_NAME + " on wlan0"},
                   {LONG_NAME}},
                  "-"}),
    [](const testing::TestParamInfo<RoundTrip> &row) { return std::string(row.param.name); });

} // namespace
} // namespace fenmark::test
