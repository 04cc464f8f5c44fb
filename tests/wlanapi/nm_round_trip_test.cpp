// Whole round trips of the unchanged libFenmark.so through its exported
// functions, in network namespaces of the test's own, with the Native Wifi
// API that it finds beside itself (libwlanapi.so) driving the mock
// NetworkManager on a bus of the test's own. After each call the mock's
// devices, active connections and saved connections are what a user would
// see.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fenmark_library.h"
#include "wlan_adhoc_context.h"
#include "private_bus.h"
#include "probe_netns_fixture.h"
#include "scratch_directory.h"
#include "wlan_adhoc_context.h"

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

// What a user would see: each device as "interface: state on 'id'", the
// active connections as "id on interface", the saved ones by id, this
// service's own marked.
struct Seen {
  std::vector<std::string> devices;
  std::vector<std::string> active;
  std::vector<std::string> saved;
};

Seen Look(const MockNetworkManager &mock) {
  const Json state = mock.State();
  Seen seen;
  for (const Json &d : state["devices"])
    seen.devices.push_back(d["interface"].get<std::string>() + ": " +
                           std::to_string(d["state"].get<int>()) + " on '" +
                           d["activeConnection"].get<std::string>() + "'");
  for (const Json &a : state["active"])
    for (const Json &on : a["devices"])
      seen.active.push_back(a["id"].get<std::string>() + " on " + on.get<std::string>());
  for (const Json &c : state["connections"])
    seen.saved.push_back(c["id"].get<std::string>() + (c["createdHere"].get<bool>() ? "*" : ""));
  return seen;
}

struct RoundTrip {
  const char *name;
  Json scenario; // null: NetworkManager is not on the bus
  std::string savedBefore;
  uint32_t startResult;
  Seen afterStart;
  uint32_t stopResult;
  Seen afterStop;
  std::string savedAfter; // qevadhoc.ini's old_profile_name, "-" when no file
  // NetworkManager's methods that refuse the host, as for a user whom
  // NetworkManager does not let change the network.
  std::vector<std::string> refused = {};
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

  void ExpectSeen(const Seen &expected, const char *when) const {
    if (!mock_)
      return;
    const Seen seen = Look(*mock_);
    EXPECT_THAT(seen.devices, ElementsAreArray(expected.devices)) << when;
    EXPECT_THAT(seen.active, ElementsAreArray(expected.active)) << when;
    EXPECT_THAT(seen.saved, ElementsAreArray(expected.saved)) << when;
  }

  ScratchDirectory home_;
  const FenmarkLibrary &library_ = LoadFenmark();
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<MockNetworkManager> mock_;
};

// The record behind the opaque type, for the test's eyes only.
const WlanAdhocContext &Inside(const FenmarkContext *context) {
  return *reinterpret_cast<const WlanAdhocContext *>(context);
}

// The module that the start bound is the one beside libFenmark.so.
bool LoadedBesideTheLibrary() {
  const std::string beside = BesideTheLibrary();
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(beside) != std::string::npos;
}

TEST_P(NmRoundTripTest, StartAndStop) {
  const RoundTrip &row = GetParam();
  if (!row.savedBefore.empty())
    std::ofstream(SettingsPath()) << "[wlan]\nold_profile_name=" << row.savedBefore << "\n";

  uint32_t result = 99;
  FenmarkContext *context = library_.start(&result);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, row.startResult);
  EXPECT_EQ(Inside(context).adhocStarted, 1u) << "no agent answered";
  EXPECT_TRUE(LoadedBesideTheLibrary());
  ExpectSeen(row.afterStart, "after the start");

  EXPECT_EQ(library_.stop(context), row.stopResult);
  ExpectSeen(row.afterStop, "after the stop");
  EXPECT_EQ(SavedName(), row.savedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NmRoundTripTest,
    testing::Values(
        RoundTrip{"SwitchAndRestoreInfrastructure", OnNetwork("home"), "", 0,
                  {{"wlan0: 100 on 'qevadhoc'"}, {"qevadhoc on wlan0"}, {"home", "qevadhoc*"}},
                  0,
                  {{"wlan0: 100 on 'home'"}, {"home on wlan0"}, {"home"}},
                  "home"},
        RoundTrip{"AdhocNetworkAlreadyActive", AdhocActive(), "home", 1230,
                  {{"wlan0: 100 on 'qevadhoc'"}, {"qevadhoc on wlan0"}, {"home", "qevadhoc*"}},
                  0,
                  {{"wlan0: 100 on 'home'"}, {"home on wlan0"}, {"home"}},
                  "home"},
        RoundTrip{"NoWifiDevice",
                  {{"ethernet", {{{"interface", "eth0"}}}}, {"connections", {Saved("home", "home")}}},
                  "", 632,
                  {{"eth0: 30 on ''"}, {}, {"home"}},
                  632,
                  {{"eth0: 30 on ''"}, {}, {"home"}},
                  "-"},
        RoundTrip{"NoNetworkManagerOnTheBus", nullptr, "", 1062, {}, 1062, {}, "-"},
        RoundTrip{"ProfileNameOutsideAscii", OnNetwork(CAFE), "", 0,
                  {{"wlan0: 100 on 'qevadhoc'"}, {"qevadhoc on wlan0"}, {CAFE, "qevadhoc*"}},
                  0,
                  {{"wlan0: 100 on '" + CAFE + "'"}, {CAFE + " on wlan0"}, {CAFE}},
                  CAFE},
        // Nothing may change: the device stays on its network, and the
        // start says that its ad hoc profile could not be had.
        RoundTrip{"NetworkManagerRefusesTheUser", OnNetwork("home"), "", 1168,
                  {{"wlan0: 100 on 'home'"}, {"home on wlan0"}, {"home"}},
                  1222,
                  {{"wlan0: 100 on 'home'"}, {"home on wlan0"}, {"home"}},
                  "home",
                  {"ActivateConnection", "Disconnect", "AddConnection", "Delete"}},
        RoundTrip{"IdleSecondInterfaceIsTheOneSwitched", SecondInterfaceIdle(), "", 0,
                  {{"wlan0: 100 on 'home'", "wlan1: 100 on 'qevadhoc'"},
                   {"home on wlan0", "qevadhoc on wlan1"},
                   {"home", "qevadhoc*"}},
                  0,
                  {{"wlan0: 100 on 'home'", "wlan1: 30 on ''"}, {"home on wlan0"}, {"home"}},
                  ""}),
    [](const testing::TestParamInfo<RoundTrip> &row) { return std::string(row.param.name); });

} // namespace
} // namespace fenmark::test
