// libwlanapi.so through its ten entry points, against the mock
// NetworkManager on a bus of the test's own: what each call answers, and
// what NetworkManager holds afterwards.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "adhoc_profile.h"
#include "as_user.h"
#include "private_bus.h"
#include "scoped_handle.h"
#include "text_convert.h"
#include "win32.h"

namespace fenmark::test {
namespace {

using Json = nlohmann::json;
using testing::ElementsAre;
using platform::Utf8ToUtf16;

// Lets platform::ScopedHandle own a client handle of the library: null stands for no handle, and a
// close counts as successful only when WlanCloseHandle answers ERROR_SUCCESS.
struct ClientHandleTraits {
  using handle_type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static bool Close(HANDLE handle) { return WlanCloseHandle(handle, nullptr) == ERROR_SUCCESS; }
};
using ClientHandle = platform::ScopedHandle<ClientHandleTraits>;

// Holds one character of two bytes and two of three bytes in UTF-8: 13 bytes in all, but 8 units
// in UTF-16. A conversion that mixed up bytes and units would show.
const std::string UTF8_CAFE = "Caf\u00e9 \u2615 \u5bb6";

// Builds one Wi-Fi device of a scenario. active is the id of a connection in the same scenario;
// when it is empty the member is left out, not written as an empty string, and the device starts
// off any network.
Json Device(const std::string &name, const std::string &address, Json points = Json::array(),
            const std::string &active = "") {
  Json device = {{"interface", name}, {"hwAddress", address}, {"driver", "mockwifi"},
                 {"accessPoints", points}};
  if (!active.empty())
    device["active"] = active;
  return device;
}

Json Point(const std::string &ssid, const std::string &bssid, bool secured = true,
           const char *mode = "infrastructure") {
  return {{"ssid", ssid}, {"bssid", bssid}, {"secured", secured}, {"mode", mode}};
}

// Builds one saved connection. extra is merged last, so its members are added to id and ssid and
// would replace them under the same key; HomeScenario passes mode, createdHere and interface this
// way.
Json Connection(const std::string &id, const std::string &ssid, Json extra = Json::object()) {
  Json connection = {{"id", id}, {"ssid", ssid}};
  connection.update(extra);
  return connection;
}

// wlan0 on "home", whose access point is in range beside an open guest
// network; an ad hoc connection of this service's own, out of range.
Json HomeScenario() {
  // Device's last argument names the connection it is on, so a test starts with wlan0 in state 100
  // on 'home'. The braces around the single device make a list of one, which is why tests reach it
  // as element 0 of "devices".
  return {{"devices",
           {Device("wlan0", "02:00:00:00:00:01",
                   {Point("home", "02:aa:00:00:00:01"), Point("guest", "02:aa:00:00:00:02", false)},
                   "home")}},
          {"connections",
           {Connection("home", "home"),
            Connection("qevadhoc", "qevadhoc",
                       {{"mode", "adhoc"}, {"createdHere", true}, {"interface", "wlan0"}})}}};
}

// The part of a WLAN_AVAILABLE_NETWORK that the tests compare, copied out of the library's list so
// that the list can be freed. The defaulted comparison covers the four members, so a wrong flag
// fails as surely as a wrong name.
struct ListedNetwork {
  std::string profile;
  std::string ssid;
  DOT11_BSS_TYPE type;
  DWORD flags;
  bool operator==(const ListedNetwork &) const = default;
};

// GoogleTest finds this through the type's namespace and uses it when a comparison fails; without
// it a mismatch would show as raw bytes.
void PrintTo(const ListedNetwork &n, std::ostream *out) {
  *out << "{'" << n.profile << "', ssid '" << n.ssid << "', type " << n.type << ", flags "
       << n.flags << "}";
}

// Gives each test a bus, a mock NetworkManager and, on first use, a client handle of its own. A
// test loads a scenario, calls the library, and then reads back through State() what the mock
// holds, so that a call can be judged by its effect and not only by the number it returns.
class WlanApiTest : public testing::Test {
protected:
  // The constructors report trouble by throwing. Turned into a fatal failure here, it keeps
  // GoogleTest from running the test body, which would otherwise use a null mock_.
  void SetUp() override {
    try {
      bus_ = std::make_unique<PrivateBus>();
      mock_ = std::make_unique<MockNetworkManager>(bus_->Directory());
    } catch (const std::exception &error) {
      FAIL() << error.what();
    }
  }

  void Load(const Json &scenario) { mock_->Load(scenario); }
  Json State() const { return mock_->State(); }

  // Opens the handle on the first call and returns the same one afterwards. A test that resets
  // handle_ therefore gets a new client at its next call. Version 2 is asked for and has to be the
  // version granted.
  HANDLE Handle() {
    if (!handle_) {
      DWORD version = 0;
      HANDLE opened = nullptr;
      EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, &opened), 0u);
      EXPECT_EQ(version, 2u);
      handle_.Reset(opened);
    }
    return handle_.Get();
  }

  std::vector<WLAN_INTERFACE_INFO> Interfaces() {
    PWLAN_INTERFACE_INFO_LIST list = nullptr;
    EXPECT_EQ(WlanEnumInterfaces(Handle(), nullptr, &list), 0u);
    // After a failed call the list is null; the empty result lets the test go on and report that
    // instead of reading through a null pointer.
    if (!list)
      return {};
    // Copied by value, since WlanFreeMemory ends the life of the whole block, items included.
    std::vector<WLAN_INTERFACE_INFO> copy(list->InterfaceInfo,
                                          list->InterfaceInfo + list->dwNumberOfItems);
    WlanFreeMemory(list);
    return copy;
  }

  // Enumerates afresh on each call, so calling it again later also tests that the GUID has not
  // changed. An index past the end gives the all-zero GUID rather than an access out of range.
  GUID Guid(std::size_t index = 0) {
    const auto interfaces = Interfaces();
    return index < interfaces.size() ? interfaces[index].InterfaceGuid : GUID{};
  }

  // Copies the network list in the order the library gives it, which the tests compare with
  // ElementsAre. The default flags of 1 ask for the ad hoc profiles as well.
  std::vector<ListedNetwork> Networks(const GUID &guid, DWORD flags = 1) {
    PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
    EXPECT_EQ(WlanGetAvailableNetworkList(Handle(), &guid, flags, nullptr, &list), 0u);
    std::vector<ListedNetwork> networks;
    // The null check sits in the loop condition, so a failed call gives an empty result next to
    // the failed expectation above.
    for (DWORD i = 0; list && i < list->dwNumberOfItems; ++i) {
      const WLAN_AVAILABLE_NETWORK &n = list->Network[i];
      EXPECT_TRUE(n.bNetworkConnectable);
      // The profile name is read up to its terminator, but an SSID is a run of bytes with a length
      // beside it and no terminator, so it is copied by uSSIDLength.
      networks.push_back({platform::Utf16ToUtf8(platform::FromWide(n.strProfileName)),
                          std::string(n.dot11Ssid.ucSSID,
                                      n.dot11Ssid.ucSSID + n.dot11Ssid.uSSIDLength),
                          n.dot11BssType, n.dwFlags});
    }
    WlanFreeMemory(list);
    return networks;
  }

  // Asks for a profile by name, with no SSID given and either network type accepted. name has to
  // live until WlanConnect returns, because the parameters only point at its characters. A mode
  // other than the profile mode is passed by the test of refused arguments.
  DWORD Connect(const GUID &guid, const std::u16string &name,
                WLAN_CONNECTION_MODE mode = wlan_connection_mode_profile) {
    WLAN_CONNECTION_PARAMETERS parameters{};
    parameters.wlanConnectionMode = mode;
    parameters.strProfile = name.c_str();
    parameters.dot11BssType = dot11_BSS_type_any;
    return WlanConnect(Handle(), &guid, &parameters, nullptr);
  }

  // Passes 0 as flags and null for the security descriptor and the reserved argument; the test
  // that tries flags of 2 calls WlanSetProfile directly.
  DWORD SetProfile(const GUID &guid, const std::u16string &document, BOOL overwrite,
                   DWORD *reason) {
    return WlanSetProfile(Handle(), &guid, 0, document.c_str(), nullptr, overwrite, nullptr,
                          reason);
  }

  // WlanQueryInterface's answer for one opcode, copied out of its block.
  DWORD Query(const GUID &guid, WLAN_INTF_OPCODE opcode, std::vector<unsigned char> &data) {
    DWORD size = 0;
    PVOID block = nullptr;
    // Starts out as invalid, so that the check for query_only below passes only if the library has
    // written the type.
    WLAN_OPCODE_VALUE_TYPE type = wlan_opcode_value_type_invalid;
    const DWORD result = WlanQueryInterface(Handle(), &guid, opcode, nullptr, &size, &block, &type);
    // On success the block belongs to the caller and is freed once its bytes are copied. On
    // failure the library must not have handed one out, and data keeps whatever it held before.
    if (result == ERROR_SUCCESS) {
      EXPECT_EQ(type, wlan_opcode_value_type_query_only);
      const auto *bytes = static_cast<const unsigned char *>(block);
      data.assign(bytes, bytes + size);
      WlanFreeMemory(block);
    } else {
      EXPECT_EQ(block, nullptr);
    }
    return result;
  }

  WLAN_INTERFACE_STATE QueryState(const GUID &guid) {
    std::vector<unsigned char> data;
    EXPECT_EQ(Query(guid, wlan_intf_opcode_interface_state, data), 0u);
    EXPECT_EQ(data.size(), sizeof(WLAN_INTERFACE_STATE));
    WLAN_INTERFACE_STATE state{};
    // The smaller of the two sizes limits the copy: an answer that is too short fails the check
    // above without being read past its end.
    std::memcpy(&state, data.data(), std::min(data.size(), sizeof state));
    return state;
  }

  // "interface: state on 'id'" for every device the mock has.
  std::vector<std::string> Devices() const {
    // A line reads "wlan0: 100 on 'home'". The number is NetworkManager's device state, where 100
    // is activated and 30 is disconnected; a device without a connection gives "wlan0: 30 on ''".
    std::vector<std::string> lines;
    // The state is kept in a local because looping over a member of State()'s result directly
    // would leave the loop with a reference into a temporary that is already gone.
    const Json state = State();
    for (const Json &device : state["devices"])
      lines.push_back(device["interface"].get<std::string>() + ": " +
                      std::to_string(device["state"].get<int>()) + " on '" +
                      device["activeConnection"].get<std::string>() + "'");
    return lines;
  }

  // Gives the ids in the mock's order and marks those with createdHere, as in "qevadhoc (ours)",
  // so that one comparison covers both which connections are left and whose they are.
  std::vector<std::string> SavedIds() const {
    std::vector<std::string> ids;
    const Json state = State();
    for (const Json &connection : state["connections"])
      ids.push_back(connection["id"].get<std::string>() +
                    (connection["createdHere"].get<bool>() ? " (ours)" : ""));
    return ids;
  }

  // Members are destroyed from the last to the first: the handle is closed while the mock is still
  // there, the mock goes while its bus is still there, and the bus then removes the scratch
  // directory that holds the mock's log. Another order of declaration would change that.
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<MockNetworkManager> mock_;
  ClientHandle handle_;
};

// Three devices are loaded and two come back, in the scenario's order: eth0 is wired and stays
// out. Only wlan0 names an active connection, hence connected for the first and disconnected for
// the second.
TEST_F(WlanApiTest, InterfacesAreTheWifiDevicesWithStableGuids) {
  Load({{"ethernet", {{{"interface", "eth0"}}}},
        {"devices",
         {Device("wlan0", "02:00:00:00:00:01", {Point("home", "02:aa:00:00:00:01")}, "home"),
          Device("wlan1", "02:00:00:00:00:02")}},
        {"connections", {Connection("home", "home")}}});

  const auto first = Interfaces();
  ASSERT_EQ(first.size(), 2u) << "the wired device is not listed";
  EXPECT_EQ(platform::FromWide(first[0].strInterfaceDescription), u"wlan0 (mockwifi)");
  EXPECT_EQ(first[0].isState, wlan_interface_state_connected);
  EXPECT_EQ(first[1].isState, wlan_interface_state_disconnected);
  EXPECT_FALSE(first[0].InterfaceGuid == first[1].InterfaceGuid);
  // The permanent address is the GUID's node.
  EXPECT_THAT(std::vector<int>(first[1].InterfaceGuid.Data4 + 2, first[1].InterfaceGuid.Data4 + 8),
              ElementsAre(0x02, 0, 0, 0, 0, 0x02));

  // Another client, another connection to the bus: the same GUIDs.
  HANDLE other = nullptr;
  // The second handle is opened while the fixture's stays open, so the two lists come from two
  // clients that exist at the same time.
  DWORD version = 0;
  ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &other), 0u);
  PWLAN_INTERFACE_INFO_LIST list = nullptr;
  ASSERT_EQ(WlanEnumInterfaces(other, nullptr, &list), 0u);
  EXPECT_TRUE(list->InterfaceInfo[0].InterfaceGuid == first[0].InterfaceGuid);
  EXPECT_TRUE(list->InterfaceInfo[1].InterfaceGuid == first[1].InterfaceGuid);
  WlanFreeMemory(list);
  EXPECT_EQ(WlanCloseHandle(other, nullptr), 0u);
}

// The usual scenario, but with wlan0 moved to the ad hoc connection. Its activated connection is
// then reported as ad_hoc_network_formed, where an infrastructure one would be connected.
TEST_F(WlanApiTest, AnInterfaceOnAnAdhocConnectionHasFormedItsNetwork) {
  Json scenario = HomeScenario();
  scenario["devices"][0]["active"] = "qevadhoc";
  Load(scenario);
  EXPECT_EQ(Interfaces().at(0).isState, wlan_interface_state_ad_hoc_network_formed);
}

// The access point "home" matches two saved connections, so it is listed twice, once for each
// profile, and only the one that is active carries the CONNECTED flag. "guest" has no profile and
// comes once with an empty name. "qevadhoc" has no access point in range and is added last, only
// when the flag asks for it.
TEST_F(WlanApiTest, NetworksInRangeOncePerProfileAndAdhocProfilesWhenAskedFor) {
  Json scenario = HomeScenario();
  // A second "home" bound to another interface is not this one's profile.
  scenario["connections"].push_back(Connection("home", "home", {{"interface", "wlan9"}}));
  scenario["connections"].push_back(Connection("home backup", "home"));
  Load(scenario);
  const GUID guid = Guid();

  const ListedNetwork home{"home", "home", dot11_BSS_type_infrastructure,
                           WLAN_AVAILABLE_NETWORK_HAS_PROFILE | WLAN_AVAILABLE_NETWORK_CONNECTED};
  const ListedNetwork backup{"home backup", "home", dot11_BSS_type_infrastructure,
                             WLAN_AVAILABLE_NETWORK_HAS_PROFILE};
  const ListedNetwork guest{"", "guest", dot11_BSS_type_infrastructure, 0};
  const ListedNetwork adhoc{"qevadhoc", "qevadhoc", dot11_BSS_type_independent,
                            WLAN_AVAILABLE_NETWORK_HAS_PROFILE};
  EXPECT_THAT(Networks(guid, WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES),
              ElementsAre(home, backup, guest, adhoc));
  EXPECT_THAT(Networks(guid, 0), ElementsAre(home, backup, guest));
}

// The device sees no access points at all, yet it is active on "hidden". The entry then has to
// come from the active connection instead of the scan.
TEST_F(WlanApiTest, TheNetworkAnInterfaceIsOnIsListedEvenWithoutAnAccessPoint) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01", Json::array(), "hidden")}},
        {"connections", {Connection("hidden", "hidden")}}});
  EXPECT_THAT(Networks(Guid()),
              ElementsAre(ListedNetwork{"hidden", "hidden", dot11_BSS_type_infrastructure,
                                        WLAN_AVAILABLE_NETWORK_HAS_PROFILE |
                                            WLAN_AVAILABLE_NETWORK_CONNECTED}));
}

// Guid() still has to work with the radio off: the interface stays listed and only the network
// list is refused. The list pointer has to stay null, so that a caller has nothing to free.
TEST_F(WlanApiTest, NoNetworkListWhileWifiIsSwitchedOff) {
  Json scenario = HomeScenario();
  scenario["wirelessEnabled"] = false;
  Load(scenario);
  const GUID guid = Guid();
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  EXPECT_EQ(WlanGetAvailableNetworkList(Handle(), &guid, 1, nullptr, &list),
            ERROR_NDIS_DOT11_POWER_STATE_INVALID);
  EXPECT_EQ(list, nullptr);
}

TEST_F(WlanApiTest, TheAdhocProfileBecomesALinkLocalAdhocConnectionOfOurOwn) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  const GUID guid = Guid();
  const std::basic_string<WCHAR> document = AdhocProfileDocument();

  // Not 0 to begin with, so the check below shows that a successful call writes 0.
  DWORD reason = 99;
  ASSERT_EQ(SetProfile(guid, document, FALSE, &reason), 0u);
  EXPECT_EQ(reason, 0u);
  const Json saved = State()["connections"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["id"], "qevadhoc");
  EXPECT_EQ(saved[0]["ssid"], "qevadhoc");
  EXPECT_EQ(saved[0]["mode"], "adhoc");
  EXPECT_EQ(saved[0]["interface"], "wlan0");
  EXPECT_EQ(saved[0]["keyMgmt"], "none");
  EXPECT_EQ(saved[0]["wepKey0"], "80472");
  EXPECT_EQ(saved[0]["ipv4Method"], "link-local");
  EXPECT_EQ(saved[0]["band"], "bg") << "named, not left to NetworkManager's hash of the SSID";
  EXPECT_EQ(saved[0]["channel"], 11);
  EXPECT_EQ(saved[0]["autoconnect"], false) << "a manual profile";
  EXPECT_EQ(saved[0]["createdHere"], true);

  // The same document again: without overwrite the taken name is refused, with overwrite the
  // connection is updated in place. The uuid is compared because deleting and adding again would
  // also leave one connection, but not the same one.
  EXPECT_EQ(SetProfile(guid, document, FALSE, &reason), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(SetProfile(guid, document, TRUE, &reason), 0u);
  const Json rewritten = State()["connections"];
  ASSERT_EQ(rewritten.size(), 1u) << "replaced, not added";
  EXPECT_EQ(rewritten[0]["uuid"], saved[0]["uuid"]) << "the same connection, rewritten";
  EXPECT_EQ(rewritten[0]["createdHere"], true);
}

// The saved connection has the profile's name but no createdHere mark, so it counts as the user's.
// Even overwrite set to TRUE is answered with ERROR_ALREADY_EXISTS, and the SSID still reads
// "mine" afterwards.
TEST_F(WlanApiTest, AUsersConnectionIsNeverOverwritten) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}},
        {"connections", {Connection("qevadhoc", "mine", {{"mode", "adhoc"}})}}});
  DWORD reason = 0;
  EXPECT_EQ(SetProfile(Guid(), AdhocProfileDocument(), TRUE, &reason), ERROR_ALREADY_EXISTS);
  const Json saved = State()["connections"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["ssid"], "mine");
}

// One document and the name of its test case. The name becomes part of a GoogleTest name, so it
// has to be unique in its suite and made of letters and digits. The suite of accepted documents
// uses the same type.
struct BadProfile {
  const char *name;
  std::string document;
};

// Prints the name alone; the document would flood the output of a failing test.
void PrintTo(const BadProfile &row, std::ostream *out) { *out << row.name; }

// Wraps the elements of a profile in the root element and its namespace. The body goes in as it
// is, so it has to be well-formed XML by itself; the row "NotXml" does without this wrapper.
std::string Profile(const std::string &body) {
  return "<?xml version=\"1.0\"?>\n<WLANProfile "
         "xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">" +
         body + "</WLANProfile>";
}

const std::string SSID = "<SSIDConfig><SSID><name>x</name></SSID></SSIDConfig>";
// Stops inside the security element: whoever uses it adds the sharedKey and then closes security
// and MSM.
const std::string WEP = "<MSM><security><authEncryption><authentication>open</authentication>"
                         "<encryption>WEP</encryption><useOneX>false</useOneX></authEncryption>";

// Stops one step further in than WEP, inside keyMaterial: the key comes next, followed by the
// closing tags of keyMaterial, sharedKey, security and MSM.
const std::string PSK = "<MSM><security><authEncryption><authentication>WPA2PSK</authentication>"
                         "<encryption>AES</encryption><useOneX>false</useOneX></authEncryption>"
                         "<sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
                         "<keyMaterial>";

class BadProfileTest : public WlanApiTest, public testing::WithParamInterface<BadProfile> {};

// A refusal has to bring a reason other than 0, which is why reason starts at 0, and the mock must
// hold no connection afterwards.
TEST_P(BadProfileTest, IsRefusedWithAReasonAndNothingIsSaved) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  DWORD reason = 0;
  EXPECT_EQ(SetProfile(Guid(), Utf8ToUtf16(GetParam().document), FALSE, &reason),
            ERROR_BAD_PROFILE);
  EXPECT_NE(reason, 0u);
  EXPECT_TRUE(State()["connections"].empty());
}

// Rows near a limit, worked out: a WEP key has 5 or 13 characters, or 10 or 26 hex digits, so
// "123456" fits none. A passphrase has 8 to 63 characters, so seven are too few, and 64 have to be
// hex digits, which 'z' is not. The non-ASCII WEP key is four characters but five bytes in UTF-8,
// so a check of the byte count alone would take it. A name of 256 units leaves no room for the
// terminator in a field of 256.
INSTANTIATE_TEST_SUITE_P(
    Documents, BadProfileTest,
    testing::Values(
        BadProfile{"NotXml", "<WLANProfile><name>x</name>"},
        BadProfile{"NoSsid", Profile("<name>x</name><connectionType>ESS</connectionType>")},
        BadProfile{"NoName", Profile(SSID + "<connectionType>ESS</connectionType>")},
        BadProfile{"UnknownType",
                   Profile("<name>x</name>" + SSID + "<connectionType>mesh</connectionType>")},
        BadProfile{"AdhocThatConnectsByItself",
                   Profile("<name>x</name>" + SSID +
                           "<connectionType>IBSS</connectionType><connectionMode>auto"
                           "</connectionMode>")},
        BadProfile{"AdhocWithWpaPersonal",
                   Profile("<name>x</name>" + SSID +
                           "<connectionType>IBSS</connectionType><connectionMode>manual"
                           "</connectionMode><MSM><security><authEncryption><authentication>"
                           "WPAPSK</authentication><encryption>TKIP</encryption>"
                           "</authEncryption></security></MSM>")},
        BadProfile{"ProtectedKey",
                   Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" +
                           WEP +
                           "<sharedKey><keyType>networkKey</keyType><protected>true</protected>"
                           "<keyMaterial>01000000D08C9DDF</keyMaterial></sharedKey>"
                           "</security></MSM>")},
        BadProfile{"WepKeyOfSixCharacters",
                   Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" +
                           WEP +
                           "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                           "<keyMaterial>123456</keyMaterial></sharedKey></security></MSM>")},
        // NetworkManager refuses these keys: the parser refuses them first.
        BadProfile{"PskOf64CharactersNotHex",
                   Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" +
                           PSK + std::string(64, 'z') + "</keyMaterial></sharedKey></security></MSM>")},
        BadProfile{"PskOfSevenCharacters",
                   Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" +
                           PSK + "1234567</keyMaterial></sharedKey></security></MSM>")},
        BadProfile{"WepKeyOfFiveBytesNotAscii",
                   Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" +
                           WEP +
                           "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                           "<keyMaterial>ab\u00e9c</keyMaterial></sharedKey></security></MSM>")},
        BadProfile{"NameLongerThanTheField",
                   Profile("<name>" + std::string(256, 'n') + "</name>" + SSID +
                           "<connectionType>ESS</connectionType>")}),
    [](const auto &param) { return std::string(param.param.name); });

// The edges of what the parser accepts, each accepted by NetworkManager's
// own verification too (the mock verifies with libnm): the two never
// disagree on what is sent.
class GoodProfileTest : public WlanApiTest, public testing::WithParamInterface<BadProfile> {};

// reason starts at 99 and has to end at 0, and the connection has to be in the mock: an answer of
// success alone would not show that NetworkManager took the settings.
TEST_P(GoodProfileTest, IsAcceptedByNetworkManagerToo) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  DWORD reason = 99;
  EXPECT_EQ(SetProfile(Guid(), Utf8ToUtf16(GetParam().document), FALSE, &reason), 0u);
  EXPECT_EQ(reason, 0u);
  EXPECT_EQ(State()["connections"].size(), 1u);
}

// Builds an otherwise valid profile around a WEP key. The key is not escaped, so it must not
// contain a less-than sign or an ampersand.
std::string WepProfile(const std::string &key) {
  return Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" + WEP +
                 "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                 "<keyMaterial>" + key + "</keyMaterial></sharedKey></security></MSM>");
}

// The counterpart for WPA2 with a shared key. PSK ends just before the key, so key and closing
// tags follow directly; the key is not escaped here either.
std::string PskProfile(const std::string &key) {
  return Profile("<name>x</name>" + SSID + "<connectionType>ESS</connectionType>" + PSK + key +
                 "</keyMaterial></sharedKey></security></MSM>");
}

// The accepted side of the limits: 32 'a' and 32 '9' make 64 hex digits, and 8 and 63 are the ends
// of the passphrase range. "a b!c" and "thirteen char" have 5 and 13 characters and show that
// spaces and punctuation are allowed in a WEP key. 64 digits in the hex element make an SSID of 32
// bytes, the longest there is, and its bytes of 0xff are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Documents, GoodProfileTest,
    testing::Values(
        BadProfile{"PskOf64HexDigits", PskProfile(std::string(32, 'a') + std::string(32, '9'))},
        BadProfile{"PskOfEightCharacters", PskProfile("12345678")},
        BadProfile{"PskOf63Characters", PskProfile(std::string(63, 'z'))},
        BadProfile{"WepKeyOf5Characters", WepProfile("a b!c")},
        BadProfile{"WepKeyOf13Characters", WepProfile("thirteen char")},
        BadProfile{"WepKeyOf10HexDigits", WepProfile("0123456789")},
        BadProfile{"WepKeyOf26HexDigits", WepProfile("0123456789abcdefABCDEF0123")},
        BadProfile{"SsidOf32BytesInHex",
                   Profile("<name>x</name><SSIDConfig><SSID><hex>" + std::string(64, 'f') +
                           "</hex></SSID><nonBroadcast>true</nonBroadcast></SSIDConfig>"
                           "<connectionType>ESS</connectionType>")}),
    [](const auto &param) { return std::string(param.param.name); });

// A profile that NetworkManager's verification refuses although the parser
// took it: still ERROR_BAD_PROFILE with a reason, never a reason of 0.
TEST_F(WlanApiTest, NetworkManagersRefusalOfTheSettingsGivesAReason) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  // The document is one that the library accepts in other tests, so the error stems from the mock.
  // This error name leads to ERROR_BAD_PROFILE, where Refuse's default, PermissionDenied, leads to
  // ERROR_ACCESS_DENIED (see RefusalTest).
  mock_->Refuse("AddConnection", "org.freedesktop.NetworkManager.Settings.Connection.InvalidProperty");
  DWORD reason = 0;
  EXPECT_EQ(SetProfile(Guid(), AdhocProfileDocument(), FALSE, &reason), ERROR_BAD_PROFILE);
  EXPECT_NE(reason, 0u);
  EXPECT_TRUE(State()["connections"].empty());
}

// wlan0 starts on "home". Connecting to "qevadhoc" works though no access point carries that name,
// and it replaces the connection: the device's line changes and one active connection is left, not
// two.
TEST_F(WlanApiTest, ConnectActivatesTheProfileOnTheDevice) {
  Load(HomeScenario());
  const GUID guid = Guid();
  EXPECT_EQ(Connect(guid, u"qevadhoc"), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 100 on 'qevadhoc'"));
  EXPECT_EQ(State()["active"].size(), 1u) << "the earlier connection was taken down";
  EXPECT_EQ(Interfaces().at(0).isState, wlan_interface_state_ad_hoc_network_formed);
}

// The library gets the name as 8 UTF-16 units and has to match it with the 13 bytes of UTF-8 in
// the mock's connection, so a conversion that lost anything would not find the profile.
TEST_F(WlanApiTest, ConnectToANameOutsideAscii) {
  Json scenario = HomeScenario();
  scenario["connections"].push_back(Connection(UTF8_CAFE, "cafe"));
  Load(scenario);
  EXPECT_EQ(Connect(Guid(), Utf8ToUtf16(UTF8_CAFE)), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 100 on '" + UTF8_CAFE + "'"));
}

// A lone surrogate is refused, not replaced: replaced, the name would be
// another profile's, and that one would be joined.
TEST_F(WlanApiTest, RefusesANameThatIsNotUtf16RatherThanJoinAnother) {
  Json scenario = HomeScenario();
  // The three bytes are U+FFFD, the replacement character, in UTF-8. A lossy conversion of the
  // lone surrogate below would produce exactly this id, so the profile that could be joined by
  // mistake really exists here.
  scenario["connections"].push_back(Connection("bad \xEF\xBF\xBD half", "replaced"));
  Load(scenario);
  // The whole state is compared, so a change in the devices, the active connections or the saved
  // ones would show.
  const Json before = State();
  EXPECT_EQ(Connect(Guid(), std::u16string(u"bad \xD800 half")), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(State(), before) << "nothing was asked of the service";
  EXPECT_EQ(Connect(Guid(), u"bad \uFFFD half"), 0u) << "the profile itself is reachable";
}

// NetworkManager does not keep ids unique. The connection that a disconnect
// took the interface off comes back first under its id; otherwise the most
// recently used one wins, whether or not it is bound to the interface (a
// stale bound one must not outrank the network the user was just on).
TEST_F(WlanApiTest, WhichConnectionWinsAmongEqualIds) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}},
        {"connections",
         {Connection("office", "office-old", {{"uuid", "00000000-0000-4000-8000-00000000000a"},
                                              {"timestamp", 100}}),
          Connection("office", "office-new", {{"uuid", "00000000-0000-4000-8000-00000000000b"},
                                              {"timestamp", 200}}),
          Connection("lab", "lab-any", {{"uuid", "00000000-0000-4000-8000-00000000000c"},
                                        {"timestamp", 900}}),
          Connection("lab", "lab-bound", {{"uuid", "00000000-0000-4000-8000-00000000000d"},
                                          {"interface", "wlan0"}, {"timestamp", 5}})}}});
  const GUID guid = Guid();
  // The two share an id, so only the uuid tells which was taken: the timestamp of 200 beats 100,
  // and the uuid ends in 0b.
  ASSERT_EQ(Connect(guid, u"office"), 0u);
  EXPECT_EQ(State()["devices"][0]["activeUuid"], "00000000-0000-4000-8000-00000000000b");
  // Here 900 beats 5 although the connection with 5 is the one bound to wlan0, so the uuid ends in
  // 0c.
  ASSERT_EQ(Connect(guid, u"lab"), 0u);
  EXPECT_EQ(State()["devices"][0]["activeUuid"], "00000000-0000-4000-8000-00000000000c");
}

TEST_F(WlanApiTest, TheExactConnectionADisconnectTookComesBack) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}},
        {"connections",
         // Stamped in 2100: it stays the most recently used one.
         {Connection("home", "home-old", {{"uuid", "00000000-0000-4000-8000-00000000000a"},
                                          {"timestamp", 4102444800}, {"interface", "wlan0"}}),
          Connection("home", "home-new", {{"uuid", "00000000-0000-4000-8000-00000000000b"},
                                          {"timestamp", 50}}),
          Connection("qevadhoc", "qevadhoc", {{"mode", "adhoc"}, {"createdHere", true}})}}});
  const GUID guid = Guid();
  // The user is on the less recently used "home" of the two.
  WLAN_CONNECTION_PARAMETERS only{wlan_connection_mode_profile, u"home", nullptr, nullptr,
                                  dot11_BSS_type_any, 0};
  // Eight bytes, "home-new", with the length given first. An SSID in the parameters narrows the
  // name "home" to the connection that has this SSID; by timestamp alone "home-old" would win. The
  // parameters only point at ssid, so it has to outlive the call.
  DOT11_SSID ssid{8, {'h', 'o', 'm', 'e', '-', 'n', 'e', 'w'}};
  only.pDot11Ssid = &ssid;
  ASSERT_EQ(WlanConnect(Handle(), &guid, &only, nullptr), 0u);
  ASSERT_EQ(State()["devices"][0]["activeUuid"], "00000000-0000-4000-8000-00000000000b");

  // The disconnect is what makes the library remember home-new as the one to bring back. The ad
  // hoc connection in between occupies the device, so the result at the end cannot simply be what
  // was still active.
  ASSERT_EQ(WlanDisconnect(Handle(), &guid, nullptr), 0u);
  ASSERT_EQ(Connect(guid, u"qevadhoc"), 0u);
  // Another handle, as a host's stop may use: the same connection back.
  handle_.Reset();
  // Only the name is given this time. By timestamp it would mean home-old, ending in 0a; 0b shows
  // that the remembered connection goes first, and that the memory is not tied to the handle
  // closed above.
  ASSERT_EQ(Connect(guid, u"home"), 0u);
  EXPECT_EQ(State()["devices"][0]["activeUuid"], "00000000-0000-4000-8000-00000000000b");
}

// A disconnect gives device state 30, disconnected, and turns the device's autoconnect off, so
// that NetworkManager does not join "home" again by itself. Repeating it on an idle device
// succeeds too, so a caller need not check first.
TEST_F(WlanApiTest, DisconnectTakesTheDeviceOffAndHoldsAutoconnectBack) {
  Load(HomeScenario());
  const GUID guid = Guid();
  EXPECT_EQ(WlanDisconnect(Handle(), &guid, nullptr), 0u);
  const Json state = State();
  EXPECT_EQ(state["devices"][0]["state"], 30);
  EXPECT_EQ(state["devices"][0]["autoconnect"], false);
  EXPECT_TRUE(state["active"].empty());
  EXPECT_EQ(WlanDisconnect(Handle(), &guid, nullptr), 0u) << "already off its network";
  EXPECT_THAT(SavedIds(), ElementsAre("home", "qevadhoc (ours)")) << "nothing deleted";
}

// Only an activated connection counts: while NetworkManager is still
// activating one, the interface is associating, no network is listed as
// connected, and the current connection says so.
TEST_F(WlanApiTest, AnInterfaceIsOnANetworkOnlyOnceItsConnectionIsActivated) {
  Json scenario = HomeScenario();
  scenario["activationDelayMs"] = -1; // the ad hoc activation never ends
  Load(scenario);
  const GUID guid = Guid();
  // The delay does not touch "home", which is active from the scenario itself and so counts as
  // connected at once.
  EXPECT_EQ(QueryState(guid), wlan_interface_state_connected);
  std::vector<unsigned char> data;
  ASSERT_EQ(Query(guid, wlan_intf_opcode_current_connection, data), 0u);
  ASSERT_EQ(data.size(), sizeof(WLAN_CONNECTION_ATTRIBUTES));
  WLAN_CONNECTION_ATTRIBUTES current{};
  std::memcpy(&current, data.data(), sizeof current);
  EXPECT_EQ(current.isState, wlan_interface_state_connected);
  EXPECT_EQ(current.wlanConnectionMode, wlan_connection_mode_profile);
  EXPECT_EQ(platform::FromWide(current.strProfileName), u"home");
  EXPECT_EQ(std::string(current.wlanAssociationAttributes.dot11Ssid.ucSSID,
                        current.wlanAssociationAttributes.dot11Ssid.ucSSID +
                            current.wlanAssociationAttributes.dot11Ssid.uSSIDLength),
            "home");
  EXPECT_EQ(current.wlanAssociationAttributes.dot11BssType, dot11_BSS_type_infrastructure);
  // The address of the access point "home" in HomeScenario. The saved connection holds no BSSID,
  // so the library has to take it from the access point.
  const unsigned char homeBssid[] = {0x02, 0xaa, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(std::memcmp(current.wlanAssociationAttributes.dot11Bssid, homeBssid, 6), 0);

  // From here on the device is on an activation that never ends. "home" no longer counts and
  // "qevadhoc" does not count yet, so no entry may carry the CONNECTED flag.
  ASSERT_EQ(Connect(guid, u"qevadhoc"), 0u);
  EXPECT_EQ(QueryState(guid), wlan_interface_state_associating);
  EXPECT_EQ(Interfaces().at(0).isState, wlan_interface_state_associating);
  for (const ListedNetwork &network : Networks(guid))
    EXPECT_EQ(network.flags & WLAN_AVAILABLE_NETWORK_CONNECTED, 0u) << network.profile;
  // A connection in progress still answers this query, with the new profile's name and type; a
  // device with no connection gets ERROR_INVALID_STATE instead, as the next test shows.
  ASSERT_EQ(Query(guid, wlan_intf_opcode_current_connection, data), 0u);
  std::memcpy(&current, data.data(), sizeof current);
  EXPECT_EQ(current.isState, wlan_interface_state_associating);
  EXPECT_EQ(platform::FromWide(current.strProfileName), u"qevadhoc");
  EXPECT_EQ(current.wlanAssociationAttributes.dot11BssType, dot11_BSS_type_independent);
}

// Tells the refusals apart: without a connection there is none to describe (ERROR_INVALID_STATE),
// radio_state is known but not answered (ERROR_NOT_SUPPORTED), and opcode 13 or a GUID without a
// device is a bad argument. Query() also checks that a refused call hands out no block.
TEST_F(WlanApiTest, QueryInterfaceRefusesWhatItCannotAnswer) {
  Json scenario = HomeScenario();
  scenario["devices"][0].erase("active");
  Load(scenario);
  const GUID guid = Guid();
  std::vector<unsigned char> data;
  EXPECT_EQ(QueryState(guid), wlan_interface_state_disconnected);
  EXPECT_EQ(Query(guid, wlan_intf_opcode_current_connection, data), ERROR_INVALID_STATE);
  EXPECT_EQ(Query(guid, wlan_intf_opcode_radio_state, data), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(Query(guid, static_cast<WLAN_INTF_OPCODE>(13), data), ERROR_INVALID_PARAMETER);
  const GUID unknown{1, 2, 3, {4}};
  EXPECT_EQ(Query(unknown, wlan_intf_opcode_interface_state, data), ERROR_INVALID_PARAMETER);
  DWORD size = 0;
  PVOID block = nullptr;
  // Three calls, each with one thing wrong: no place for the size, no place for the data, and a
  // reserved argument that is not null. They bypass Query(), which fills these arguments correctly
  // itself.
  EXPECT_EQ(WlanQueryInterface(Handle(), &guid, wlan_intf_opcode_interface_state, nullptr,
                               nullptr, &block, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanQueryInterface(Handle(), &guid, wlan_intf_opcode_interface_state, nullptr, &size,
                               nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanQueryInterface(Handle(), &guid, wlan_intf_opcode_interface_state, &size, &size,
                               &block, nullptr),
            ERROR_INVALID_PARAMETER);
}

// A device's capability bits and the pairs of authentication and cipher numbers that have to
// follow from them, in this order.
struct CipherRow {
  const char *name;
  unsigned capabilities;
  std::vector<std::pair<int, int>> pairs;
};

void PrintTo(const CipherRow &row, std::ostream *out) { *out << row.name; }

class AdhocPairsTest : public WlanApiTest, public testing::WithParamInterface<CipherRow> {};

TEST_P(AdhocPairsTest, FollowTheDevicesCapabilities) {
  Json scenario = HomeScenario();
  scenario["devices"][0]["capabilities"] = GetParam().capabilities;
  Load(scenario);
  std::vector<unsigned char> data;
  ASSERT_EQ(Query(Guid(), wlan_intf_opcode_supported_adhoc_auth_cipher_pairs, data), 0u);
  WLAN_AUTH_CIPHER_PAIR_LIST head{};
  std::memcpy(&head, data.data(), sizeof head);
  std::vector<std::pair<int, int>> pairs;
  for (DWORD i = 0; i < head.dwNumberOfItems; ++i) {
    // The pairs lie one after another from the list's array on, so pair i starts at the array's
    // offset plus i times the size of a pair.
    DOT11_AUTH_CIPHER_PAIR pair{};
    std::memcpy(&pair, data.data() + offsetof(WLAN_AUTH_CIPHER_PAIR_LIST, pAuthCipherPairList) +
                           i * sizeof pair,
                sizeof pair);
    pairs.emplace_back(pair.AuthAlgoId, pair.CipherAlgoId);
  }
  EXPECT_EQ(pairs, GetParam().pairs);
}

// Bit 0x80 is ad hoc mode, 0x01 is WEP with 40-bit keys and 0x02 with 104-bit keys. 0x7f has every
// lower bit but not ad hoc, so the list is empty. With 0x80 alone only the open pair {1, 0} is
// left. 0x81 adds {1, 1} and 0x82 adds {1, 5}; either one also brings the general WEP cipher
// 0x101, and 0xff has both but lists 0x101 once.
INSTANTIATE_TEST_SUITE_P(
    Capabilities, AdhocPairsTest,
    testing::Values(CipherRow{"NoAdhocMode", 0x7f, {}},
                    CipherRow{"AdhocWithoutWep", 0x80, {{1, 0}}},
                    CipherRow{"Wep40Only", 0x81, {{1, 0}, {1, 1}, {1, 0x101}}},
                    CipherRow{"Wep104Only", 0x82, {{1, 0}, {1, 5}, {1, 0x101}}},
                    CipherRow{"EveryWep", 0xff, {{1, 0}, {1, 1}, {1, 5}, {1, 0x101}}}),
    [](const auto &param) { return std::string(param.param.name); });

// A device without a permanent address takes a new current one whenever it
// leaves a network; its GUID stays. Two devices with one address get two
// GUIDs, each leading to its own device.
TEST_F(WlanApiTest, GuidsAreStableAndUnique) {
  Json scenario = HomeScenario();
  // With the permanent address empty only the current one is left, and that changes below: a GUID
  // computed anew from it after the disconnect would differ.
  scenario["devices"][0]["permHwAddress"] = "";
  scenario["devices"].push_back(Device("wlan1", "02:00:00:00:00:07"));
  scenario["devices"].push_back(Device("wlan2", "02:00:00:00:00:07"));
  Load(scenario);
  const auto interfaces = Interfaces();
  ASSERT_EQ(interfaces.size(), 3u);
  const GUID first = interfaces[0].InterfaceGuid;
  EXPECT_FALSE(interfaces[1].InterfaceGuid == interfaces[2].InterfaceGuid);
  EXPECT_FALSE(interfaces[0].InterfaceGuid == interfaces[1].InterfaceGuid);

  // Read before the disconnect, so that the later check proves the address really changed. Without
  // that change the check of the GUID would prove nothing.
  const std::string address = State()["devices"][0]["hwAddress"];
  ASSERT_EQ(WlanDisconnect(Handle(), &first, nullptr), 0u);
  EXPECT_NE(State()["devices"][0]["hwAddress"], address) << "the mock randomized it";
  EXPECT_TRUE(Guid(0) == first);
  EXPECT_EQ(Connect(first, u"home"), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 100 on 'home'", "wlan1: 30 on ''", "wlan2: 30 on ''"));

  // wlan2 shares its address with wlan1, so this shows that its GUID leads to the right one of the
  // two. "home" moves to the new device, and wlan0 falls back to 30.
  const GUID third = interfaces[2].InterfaceGuid;
  EXPECT_EQ(Connect(third, u"home"), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 30 on ''", "wlan1: 30 on ''", "wlan2: 100 on 'home'"));
}

// What WlanSetProfile writes: nothing to disk, autoconnect blocked, and for
// a caller who is not root, a connection private to that caller.
TEST_F(WlanApiTest, TheAdhocConnectionIsKeptInMemoryOnly) {
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  DWORD reason = 0;
  ASSERT_EQ(SetProfile(Guid(), AdhocProfileDocument(), FALSE, &reason), 0u);
  Json saved = State()["connections"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["inMemory"], true);
  EXPECT_EQ(saved[0]["autoconnectBlocked"], true);
  // What to expect depends on who runs the test: an empty list means all users, and a single entry
  // limits the connection to the caller.
  if (geteuid() == 0) {
    EXPECT_TRUE(saved[0]["permissions"].empty()) << "root's connections are for all users";
  } else {
    EXPECT_EQ(saved[0]["permissions"].size(), 1u);
  }

  // Adding and updating are separate NetworkManager calls, so staying in memory is checked for
  // both.
  ASSERT_EQ(SetProfile(Guid(), AdhocProfileDocument(), TRUE, &reason), 0u);
  saved = State()["connections"];
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["inMemory"], true) << "rewritten in memory too";
}

// A caller who is not root adds the ad hoc connection private to itself,
// which NetworkManager allows with settings.modify.own. The call runs in a
// child that has become nobody.
TEST_F(WlanApiTest, ACallerWhoIsNotRootAddsAPrivateConnection) {
  if (geteuid() != 0)
    GTEST_SKIP() << "becoming another user needs root";
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  // The GUID is fetched before the fork, while the process is still root, which leaves the child
  // little to do but drop its rights and make the one call.
  const GUID guid = Guid();
  const passwd *nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The bus's socket lies in the test's scratch directory.
  std::filesystem::permissions(bus_->Directory(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  const std::u16string document = AdhocProfileDocument();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it.
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      _exit(100);
    // The child opens a handle of its own after changing user. D-Bus identifies a caller by the
    // user the process has when it connects, so a connection made earlier would still speak for
    // root.
    HANDLE handle = nullptr;
    DWORD version = 0;
    DWORD reason = 0;
    WlanOpenHandle(2, nullptr, &version, &handle);
    const DWORD result =
        WlanSetProfile(handle, &guid, 0, document.c_str(), nullptr, FALSE, nullptr, &reason);
    // Leaving the test in the normal way would run the fixture's cleanup in the child too and stop
    // the bus that the parent is still using; _exit skips that. 100 means the change of user
    // failed, 101 that the profile was refused.
    _exit(result == 0 ? 0 : 101);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const Json saved = State()["connections"];
  ASSERT_EQ(saved.size(), 1u);
  // NetworkManager writes a permission as type, name and a reserved field that is left empty,
  // hence the colon at the end.
  EXPECT_EQ(saved[0]["permissions"], Json::array({"user:nobody:"}));
  EXPECT_EQ(saved[0]["inMemory"], true);
}

// Refused before anything is written, and the refusal says why.
struct Precheck {
  const char *name;
  Json device;         // members that replace wlan0's
  bool wifiOn;
  const char *profile; // "adhoc" or "infrastructure"
  // 0 means that the call is expected to succeed; the two results are separate because a profile
  // can be saved and still fail to connect.
  DWORD setResult;
  DWORD connectResult;
  Json scenario = Json::object(); // members that replace the scenario's
  const char *after = nullptr;    // wlan0 once the activation has its outcome
};

void PrintTo(const Precheck &row, std::ostream *out) { *out << row.name; }

class PrecheckTest : public WlanApiTest, public testing::WithParamInterface<Precheck> {};

TEST_P(PrecheckTest, RefusesBeforeWriting) {
  const Precheck &row = GetParam();
  Json scenario = HomeScenario();
  // The row's members replace those of wlan0 one by one. The later merge of row.scenario works on
  // the top level only, so a row with "devices" in it would drop this change.
  scenario["devices"][0].update(row.device);
  scenario["wirelessEnabled"] = row.wifiOn;
  scenario.update(row.scenario);
  Load(scenario);
  const GUID guid = Guid();
  const Json before = State();
  const bool adhoc = std::string(row.profile) == "adhoc";
  // The ad hoc document has the name of a connection that is already there and is ours, so it
  // tests an overwrite; "new" is not taken yet, so it tests an addition. Connect then uses a saved
  // connection of the same kind, "qevadhoc" or "home".
  const std::u16string document =
      adhoc ? std::u16string(AdhocProfileDocument())
            : Utf8ToUtf16(Profile("<name>new</name>" + SSID + "<connectionType>ESS</connectionType>"));
  DWORD reason = 0;
  EXPECT_EQ(SetProfile(guid, document, TRUE, &reason), row.setResult);
  EXPECT_EQ(Connect(guid, adhoc ? u"qevadhoc" : u"home"), row.connectResult);
  // Compared only after a refusal: where SetProfile succeeds, the connections may differ.
  if (row.setResult != 0) {
    EXPECT_EQ(State()["connections"], before["connections"]);
  }
  if (row.after) {
    EXPECT_THAT(Devices(), ElementsAre(row.after));
  }
}

// State 20 is NetworkManager's unavailable, which gives the same error as Wi-Fi switched off. 0x7f
// lacks the ad hoc bit 0x80, which stops the ad hoc profile but not "home". 0x80 has that bit and
// no WEP bits, yet both calls succeed and only the final device state tells that the activation
// failed.
INSTANTIATE_TEST_SUITE_P(
    Devices, PrecheckTest,
    testing::Values(
        Precheck{"WifiOff", Json::object(), false, "adhoc", ERROR_NDIS_DOT11_POWER_STATE_INVALID,
                 ERROR_NDIS_DOT11_POWER_STATE_INVALID},
        Precheck{"DeviceUnavailable", {{"state", 20}}, true, "infrastructure",
                 ERROR_NDIS_DOT11_POWER_STATE_INVALID, ERROR_NDIS_DOT11_POWER_STATE_INVALID},
        Precheck{"NoAdhocMode", {{"capabilities", 0x7f}}, true, "adhoc", ERROR_NOT_SUPPORTED,
                 ERROR_NOT_SUPPORTED},
        Precheck{"NoAdhocModeInfrastructureIsFine", {{"capabilities", 0x7f}}, true,
                 "infrastructure", 0, 0},
        // NetworkManager never reads the driver's WEP cipher bits: it takes
        // the request, and the supplicant fails to configure WEP later: the
        // device ends off any network (failed, then disconnected).
        Precheck{"WepWithoutTheDriversCipherBits", {{"capabilities", 0x80}}, true, "adhoc", 0, 0,
                 Json::object(), "wlan0: 30 on ''"},
        // A supplicant built without WEP: NetworkManager refuses to
        // activate, and the device stays where it was.
        Precheck{"WepDisabledInTheSupplicant", Json::object(), true, "adhoc", 0, ERROR_NO_MATCH,
                 {{"supplicantWep", false}}, "wlan0: 100 on 'home'"}),
    [](const auto &param) { return std::string(param.param.name); });

// One call made by another user (as_user.h).
DWORD AsUser(const PrivateBus &bus, const char *user, const std::function<DWORD()> &call) {
  // The function of as_user.h hands back a list of numbers, so the one result is wrapped in a list
  // and taken out again. The qualified name is needed: unqualified, the call would find this
  // function itself.
  return fenmark::test::AsUser(bus, user, [&] { return std::vector<std::uint32_t>{call()}; })
      .front();
}

// One call through a handle of its own, for a child.
DWORD OnNewHandle(const std::function<DWORD(HANDLE)> &call) {
  HANDLE handle = nullptr;
  DWORD version = 0;
  // A number that no test here expects, so a handle that did not open cannot pass for the refusal
  // being tested.
  if (WlanOpenHandle(2, nullptr, &version, &handle) != 0)
    return 0xFFFFFFFD;
  const DWORD result = call(handle);
  WlanCloseHandle(handle, nullptr);
  return result;
}

// NetworkManager always lets polkit ask, even when the call says it cannot
// wait for an answer: a caller who is not root and may change something only
// after authenticating ("auth") or not at all ("no") is refused before the
// change is asked for, so no call is left hanging behind a prompt.
struct PermissionRow {
  const char *name;
  const char *call; // Connect, Disconnect, SetProfile, DeleteProfile
  Json permissions; // GetPermissions' answers that are not "yes"
  DWORD result;
};

void PrintTo(const PermissionRow &row, std::ostream *out) { *out << row.name; }

class PermissionTest : public WlanApiTest, public testing::WithParamInterface<PermissionRow> {};

// The first permission is for activating and disconnecting, the other two for changing the
// caller's own connections and those of all users. The rows use them as keys of the mock's
// answers.
const char *const NETWORK_CONTROL = "org.freedesktop.NetworkManager.network-control";
const char *const MODIFY_OWN = "org.freedesktop.NetworkManager.settings.modify.own";
const char *const MODIFY_SYSTEM = "org.freedesktop.NetworkManager.settings.modify.system";

TEST_P(PermissionTest, ARefusalOrAPromptChangesNothingAndAsksNothing) {
  if (geteuid() != 0)
    GTEST_SKIP() << "becoming another user needs root";
  const PermissionRow &row = GetParam();
  Json scenario = HomeScenario();
  scenario["permissions"] = row.permissions;
  Load(scenario);
  const GUID guid = Guid();
  const Json before = State();
  const std::string call = row.call;
  const std::u16string document = AdhocProfileDocument();
  // Reading empties the record. The GUID and the state are fetched before this, so that the method
  // calls they cause are not counted below.
  mock_->Calls(); // from here on
  const DWORD result = AsUser(*bus_, "nobody", [&] {
    return OnNewHandle([&](HANDLE handle) -> DWORD {
      if (call == "Connect") {
        WLAN_CONNECTION_PARAMETERS parameters{};
        parameters.wlanConnectionMode = wlan_connection_mode_profile;
        parameters.strProfile = u"home";
        parameters.dot11BssType = dot11_BSS_type_any;
        return WlanConnect(handle, &guid, &parameters, nullptr);
      }
      if (call == "Disconnect")
        return WlanDisconnect(handle, &guid, nullptr);
      if (call == "DeleteProfile")
        return WlanDeleteProfile(handle, &guid, u"qevadhoc", nullptr);
      // The remaining case, SetProfile: a new name, so that a connection would be added if the
      // permission were there. The temporary string behind c_str() lives until WlanSetProfile
      // returns, because both are in one expression.
      DWORD reason = 0;
      return WlanSetProfile(handle, &guid, 0,
                            Utf8ToUtf16(Profile("<name>new</name>" + SSID +
                                                "<connectionType>ESS</connectionType>"))
                                .c_str(),
                            nullptr, FALSE, nullptr, &reason);
    });
  });
  EXPECT_EQ(result, row.result);
  const Json calls = mock_->Calls();
  // count() on a JSON object says only whether the key is there, so 1 means asked at least once,
  // not exactly once.
  EXPECT_EQ(calls.count("org.freedesktop.NetworkManager.GetPermissions"), 1u)
      << "asked before changing anything";
  if (row.result == ERROR_SUCCESS)
    return;
  // Neither check is enough alone: the state would also be unchanged if a request had been sent
  // and refused, and the record below shows whether one was sent at all.
  EXPECT_EQ(State(), before);
  for (const char *change :
       {"org.freedesktop.NetworkManager.ActivateConnection",
        "org.freedesktop.NetworkManager.Device.Disconnect",
        "org.freedesktop.NetworkManager.Settings.AddConnection2",
        "org.freedesktop.NetworkManager.Settings.Connection.Update2",
        "org.freedesktop.NetworkManager.Settings.Connection.Delete"})
    EXPECT_EQ(calls.count(change), 0u) << change << " reached NetworkManager";
}

// A permission that a row does not name is answered "yes". So PrivateProfileWithoutSystemRights
// still has modify.own, which is enough to add the caller's own connection, and
// DeleteForAllUsersAllowed still has modify.system, which deleting "qevadhoc" takes because
// HomeScenario gives it no owner.
INSTANTIATE_TEST_SUITE_P(
    Answers, PermissionTest,
    testing::Values(
        PermissionRow{"ConnectDenied", "Connect", {{NETWORK_CONTROL, "no"}}, ERROR_ACCESS_DENIED},
        PermissionRow{"ConnectAsksForAuthentication", "Connect", {{NETWORK_CONTROL, "auth"}},
                      ERROR_ACCESS_DENIED},
        PermissionRow{"DisconnectAsksForAuthentication", "Disconnect",
                      {{NETWORK_CONTROL, "auth"}}, ERROR_ACCESS_DENIED},
        PermissionRow{"PrivateProfileAsksForAuthentication", "SetProfile",
                      {{MODIFY_OWN, "auth"}}, ERROR_ACCESS_DENIED},
        // The caller's own connection needs settings.modify.own alone.
        PermissionRow{"PrivateProfileWithoutSystemRights", "SetProfile",
                      {{MODIFY_SYSTEM, "no"}, {NETWORK_CONTROL, "no"}}, ERROR_SUCCESS},
        // A connection for all users needs settings.modify.system.
        PermissionRow{"DeleteForAllUsersAsksForAuthentication", "DeleteProfile",
                      {{MODIFY_SYSTEM, "auth"}}, ERROR_ACCESS_DENIED},
        PermissionRow{"DeleteForAllUsersAllowed", "DeleteProfile", {{MODIFY_OWN, "no"}},
                      ERROR_SUCCESS}),
    [](const auto &param) { return std::string(param.param.name); });

// The connection that a caller who is not root adds is private to them:
// another user who is not root neither sees nor activates it.
TEST_F(WlanApiTest, APrivateConnectionIsTheOwnersAlone) {
  if (geteuid() != 0)
    GTEST_SKIP() << "becoming another user needs root";
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  const GUID guid = Guid();
  const std::u16string document = AdhocProfileDocument();
  // Added by nobody, so the connection is private to that user. An assertion, because the rest has
  // no meaning without it.
  ASSERT_EQ(AsUser(*bus_, "nobody", [&] {
              return OnNewHandle([&](HANDLE handle) {
                DWORD reason = 0;
                return WlanSetProfile(handle, &guid, 0, document.c_str(), nullptr, FALSE, nullptr,
                                      &reason);
              });
            }),
            0u);
  // Makes the same request for either user, so the different answers below come from who is
  // asking.
  const auto connectAs = [&](const char *user) {
    return AsUser(*bus_, user, [&] {
      return OnNewHandle([&](HANDLE handle) {
        WLAN_CONNECTION_PARAMETERS parameters{};
        parameters.wlanConnectionMode = wlan_connection_mode_profile;
        parameters.strProfile = u"qevadhoc";
        parameters.dot11BssType = dot11_BSS_type_any;
        return WlanConnect(handle, &guid, &parameters, nullptr);
      });
    });
  };
  // ERROR_NOT_FOUND, not ERROR_ACCESS_DENIED: a connection the user cannot see is treated like one
  // that does not exist. The owner's attempt comes second, so the device is still idle when the
  // other user's is checked.
  EXPECT_EQ(connectAs("daemon"), ERROR_NOT_FOUND) << "not that user's profile";
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 30 on ''"));
  EXPECT_EQ(connectAs("nobody"), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 100 on 'qevadhoc'"));
  EXPECT_EQ(State()["connections"][0]["permissions"], Json::array({"user:nobody:"}));
}

// A connection bound to a hardware address is usable on that device only,
// whatever case NetworkManager writes the address in; one that blacklists
// a device's address is not usable on it.
TEST_F(WlanApiTest, ConnectionsFollowTheirHardwareAddresses) {
  // wlan1's address ends in 0B and that of the connection "bound" in 0b, so the two match only if
  // case is ignored.
  Load({{"devices", {Device("wlan0", "02:00:00:00:00:01"), Device("wlan1", "02:00:00:00:00:0B")}},
        {"connections",
         {Connection("bound", "bound", {{"macAddress", "02:00:00:00:00:0b"}}),
          Connection("banned", "banned", {{"macBlacklist", {"02:00:00:00:00:01"}}})}}});
  const GUID first = Guid(0);
  const GUID second = Guid(1);
  // Not usable is answered like not saved, for the wrong address and for the blacklisted one
  // alike. On wlan1 both work, and the second connect replaces the first.
  EXPECT_EQ(Connect(first, u"bound"), ERROR_NOT_FOUND);
  EXPECT_EQ(Connect(first, u"banned"), ERROR_NOT_FOUND);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 30 on ''", "wlan1: 30 on ''"));
  EXPECT_EQ(Connect(second, u"bound"), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 30 on ''", "wlan1: 100 on 'bound'"));
  EXPECT_EQ(Connect(second, u"banned"), 0u);
  EXPECT_THAT(Devices(), ElementsAre("wlan0: 30 on ''", "wlan1: 100 on 'banned'"));
}

// Another user's private connection (GetSettings denied), a connection and
// an access point that are listed but gone: skipped, never fatal.
TEST_F(WlanApiTest, DeniedAndVanishedObjectsAreSkipped) {
  Json scenario = HomeScenario();
  // Has the SSID of the access point "home": if its settings could be read, a second entry for
  // that network would appear in the list.
  scenario["connections"].push_back(Connection("theirs", "home", {{"private", true}}));
  scenario["vanished"] = {"/org/freedesktop/NetworkManager/Settings/99",
                          "/org/freedesktop/NetworkManager/AccessPoint/gone"};
  Load(scenario);
  const GUID guid = Guid();
  EXPECT_THAT(Networks(guid, 0),
              ElementsAre(ListedNetwork{"home", "home", dot11_BSS_type_infrastructure,
                                        WLAN_AVAILABLE_NETWORK_HAS_PROFILE |
                                            WLAN_AVAILABLE_NETWORK_CONNECTED},
                          ListedNetwork{"", "guest", dot11_BSS_type_infrastructure, 0}));
  EXPECT_EQ(Connect(guid, u"theirs"), ERROR_NOT_FOUND) << "not this caller's profile";
  EXPECT_EQ(Connect(guid, u"qevadhoc"), 0u);
  // wlan0 is on this connection at the moment, and deleting works all the same. The mock's own
  // state still shows "theirs", which only the caller cannot read.
  EXPECT_EQ(WlanDeleteProfile(Handle(), &guid, u"qevadhoc", nullptr), 0u);
  EXPECT_THAT(SavedIds(), ElementsAre("home", "theirs"));
}

// Names that do not fit the 256 units of the field are never cut: the
// field is full and unterminated, and no surrogate pair is split.
TEST_F(WlanApiTest, LongNamesAreNeverCut) {
  // Three cases around the limit: 255 units leave room for the terminator, 300 overrun the field,
  // and the third name, 201 units and 30 pairs or 261 units, puts a surrogate pair across the
  // field's end.
  const std::string fits(255, 'f');
  const std::string tooLong(300, 'n');
  std::string split(201, 's'); // 201 units, then pairs: the 256th unit is a first half
  for (int i = 0; i < 30; ++i)
    split += "\U0001D11E";
  Json scenario = {{"devices", {Device("wlan0", "02:00:00:00:00:01", Json::array(), fits)}},
                   {"connections",
                    {Connection(fits, "a", {{"mode", "adhoc"}}),
                     Connection(tooLong, "b", {{"mode", "adhoc"}}),
                     Connection(split, "c", {{"mode", "adhoc"}})}}};
  Load(scenario);
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  const GUID guid = Guid();
  // Networks() is not used here, as it converts names up to a terminator, which two of these
  // fields do not have. Flags of 1 bring in the ad hoc profiles, since no access point is in
  // range.
  ASSERT_EQ(WlanGetAvailableNetworkList(Handle(), &guid, 1, nullptr, &list), 0u);
  ASSERT_EQ(list->dwNumberOfItems, 3u);
  // Pointers into the library's block, so the list is freed only after the last comparison.
  const WCHAR *names[3] = {list->Network[0].strProfileName, list->Network[1].strProfileName,
                           list->Network[2].strProfileName};
  EXPECT_EQ(platform::FromWide(names[0]), Utf8ToUtf16(fits)) << "255 units and the terminator";
  // All 256 units are 'n', with no terminator. A name cut to 255 units and terminated would look
  // like a complete name, and a different one.
  EXPECT_EQ(std::u16string(names[1], names[1] + 256), std::u16string(256, u'n'));
  const std::u16string wide = Utf8ToUtf16(split);
  // Units 0 to 200 are 's', then 27 whole pairs take units 201 to 254. Unit 255 would be the first
  // half of the 28th pair and is replaced by U+FFFD.
  EXPECT_EQ(std::u16string(names[2], names[2] + 255), wide.substr(0, 255));
  EXPECT_EQ(names[2][255], u'\xFFFD') << "the first half of a pair, never alone";
  WlanFreeMemory(list);
}

// Deleting takes both the exact name and the createdHere mark. "home" exists but is the user's, so
// it is refused and stays; once "qevadhoc" is deleted, its name is no longer found.
TEST_F(WlanApiTest, DeleteRemovesOnlyConnectionsOfOurOwn) {
  Json scenario = HomeScenario();
  scenario["devices"][0]["active"] = "qevadhoc";
  Load(scenario);
  const GUID guid = Guid();
  EXPECT_EQ(WlanDeleteProfile(Handle(), &guid, u"home", nullptr), ERROR_ACCESS_DENIED);
  EXPECT_EQ(WlanDeleteProfile(Handle(), &guid, u"QEVADHOC", nullptr), ERROR_NOT_FOUND)
      << "names are case-sensitive";
  EXPECT_EQ(WlanDeleteProfile(Handle(), &guid, u"qevadhoc", nullptr), 0u);
  EXPECT_THAT(SavedIds(), ElementsAre("home"));
  EXPECT_TRUE(State()["active"].empty()) << "its active connection went with it";
  EXPECT_EQ(WlanDeleteProfile(Handle(), &guid, u"qevadhoc", nullptr), ERROR_NOT_FOUND);
}

// Arguments that every entry point refuses before it asks NetworkManager.
TEST_F(WlanApiTest, BadArgumentsAndHandles) {
  Load(HomeScenario());
  const GUID guid = Guid();
  HANDLE handle = Handle();
  DWORD version = 0;
  HANDLE opened = nullptr;
  // version serves as the reserved argument and as the result; the refusal is for a reserved
  // argument that is not null. Next come the two missing result pointers, and a client version of
  // 3.
  EXPECT_EQ(WlanOpenHandle(2, &version, &version, &opened), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanOpenHandle(2, nullptr, nullptr, &opened), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanOpenHandle(3, nullptr, &version, &opened), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanCloseHandle(nullptr, nullptr), ERROR_INVALID_PARAMETER);
  // Points to a variable of the test. The library has to notice that it never handed this pointer
  // out; a null handle is a bad argument instead.
  EXPECT_EQ(WlanCloseHandle(&version, nullptr), ERROR_INVALID_HANDLE);

  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  EXPECT_EQ(WlanEnumInterfaces(&version, nullptr, &interfaces), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WlanEnumInterfaces(handle, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  PWLAN_AVAILABLE_NETWORK_LIST networks = nullptr;
  // Flags of 4 are refused, where 0 and 1 are accepted in other tests.
  EXPECT_EQ(WlanGetAvailableNetworkList(handle, &guid, 4, nullptr, &networks),
            ERROR_INVALID_PARAMETER);
  const GUID unknown{1, 2, 3, {4}};
  EXPECT_EQ(WlanGetAvailableNetworkList(handle, &unknown, 1, nullptr, &networks),
            ERROR_INVALID_PARAMETER);

  EXPECT_EQ(Connect(guid, u""), ERROR_INVALID_PARAMETER);
  // One unit too many: the name field has 256 units including the terminator.
  EXPECT_EQ(Connect(guid, std::u16string(256, u'n')), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Connect(guid, u"home", wlan_connection_mode_auto), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanConnect(handle, &guid, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Connect(guid, u"nowhere"), ERROR_NOT_FOUND);
  EXPECT_EQ(Connect(guid, std::u16string(u"bad \xD800 half")), ERROR_NO_UNICODE_TRANSLATION);

  DWORD reason = 0;
  const std::u16string document = AdhocProfileDocument();
  // The document is a good one, so the refusals come from the arguments: no place for the reason,
  // then flags of 2. For WlanDeleteProfile it is the missing name, then a reserved argument that
  // is not null.
  EXPECT_EQ(WlanSetProfile(handle, &guid, 0, document.c_str(), nullptr, FALSE, nullptr, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanSetProfile(handle, &guid, 2, document.c_str(), nullptr, FALSE, nullptr, &reason),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanDeleteProfile(handle, &guid, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WlanDeleteProfile(handle, &guid, u"home", &version), ERROR_INVALID_PARAMETER);

  // Blocks this service did not hand out, or handed out and took back, are
  // left alone.
  WlanFreeMemory(nullptr);
  // An address on the stack: really freeing it could bring the process down, so getting past this
  // call is the check.
  WlanFreeMemory(&version);
  ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &interfaces), 0u);
  WlanFreeMemory(interfaces);
  WlanFreeMemory(interfaces);

  EXPECT_THAT(Devices(), ElementsAre("wlan0: 100 on 'home'")) << "nothing changed";
  EXPECT_EQ(WlanCloseHandle(handle, nullptr), 0u);
  // The first close made the handle invalid. handle_ still holds the value and has to let go of it
  // next, or its destructor would try to close it once more.
  EXPECT_EQ(WlanCloseHandle(handle, nullptr), ERROR_INVALID_HANDLE);
  (void)handle_.Release(); // closed above, twice on purpose
}

// Each call that changes something, refused: by NetworkManager itself
// (PermissionDenied) or by the bus's policy (AccessDenied). Both are 5, and
// nothing changed.
struct Refusal {
  const char *name;
  // Names the method that the mock refuses, and also picks the library call in the test.
  const char *method;
  // When true, the bus's policy refuses and the mock is left as it was; method then only picks the
  // call.
  bool byBus;
};

void PrintTo(const Refusal &row, std::ostream *out) { *out << row.name; }

class RefusalTest : public WlanApiTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, IsAccessDeniedAndChangesNothing) {
  const Refusal &row = GetParam();
  Load(HomeScenario());
  const GUID guid = Guid();
  // Comes after Load and Guid(), which have to get through. For the bus the whole configuration is
  // exchanged under the running daemon, so one file serves all rows; the mock is told a single
  // method by name.
  if (row.byBus)
    bus_->Reconfigure(BusConfiguration("refusing-bus.conf"));
  else
    mock_->Refuse(row.method);
  // Taken with the refusal in place, so the comparison at the end covers the library call alone.
  const Json before = State();

  const std::string method = row.method;
  DWORD result = 0;
  DWORD reason = 0;
  // The last branch stands for Delete. In this scenario each of the calls would succeed if it were
  // not refused, so ERROR_ACCESS_DENIED has no other source.
  if (method == "ActivateConnection")
    result = Connect(guid, u"qevadhoc");
  else if (method == "Disconnect")
    result = WlanDisconnect(Handle(), &guid, nullptr);
  else if (method == "AddConnection")
    result = SetProfile(guid, Utf8ToUtf16(Profile("<name>new</name>" + SSID +
                                                  "<connectionType>ESS</connectionType>")),
                        FALSE, &reason);
  else
    result = WlanDeleteProfile(Handle(), &guid, u"qevadhoc", nullptr);
  EXPECT_EQ(result, ERROR_ACCESS_DENIED);
  EXPECT_EQ(State(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RefusalTest,
    testing::Values(Refusal{"ConnectByService", "ActivateConnection", false},
                    Refusal{"DisconnectByService", "Disconnect", false},
                    Refusal{"SetProfileByService", "AddConnection", false},
                    Refusal{"DeleteProfileByService", "Delete", false},
                    Refusal{"ConnectByBus", "ActivateConnection", true},
                    Refusal{"DisconnectByBus", "Disconnect", true},
                    Refusal{"SetProfileByBus", "AddConnection", true},
                    Refusal{"DeleteProfileByBus", "Delete", true}),
    [](const auto &param) { return std::string(param.param.name); });

// Without NetworkManager every call that needs it says so, with the number
// of a service that is not running, on a handle that opened fine; once the
// service is there, the same handle works.
TEST(WlanApiWithoutNetworkManager, EveryCallSaysTheServiceIsNotRunningUntilItIs) {
  // WlanApiTest is not used because its SetUp would start the mock before the body runs; here the
  // bus has to be there without the service.
  std::unique_ptr<PrivateBus> bus;
  try {
    bus = std::make_unique<PrivateBus>();
  } catch (const std::exception &error) {
    FAIL() << error.what();
  }
  HANDLE handle = nullptr;
  DWORD version = 0;
  ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &handle), 0u) << "no bus is needed to open";

  // No device has this GUID. With the service there an unknown GUID is a bad argument; here the
  // absent service has to be reported instead.
  const GUID guid{};
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  PWLAN_AVAILABLE_NETWORK_LIST networks = nullptr;
  WLAN_CONNECTION_PARAMETERS parameters{wlan_connection_mode_profile, u"home", nullptr,
                                        nullptr, dot11_BSS_type_any, 0};
  const std::u16string document = AdhocProfileDocument();
  DWORD reason = 0;
  EXPECT_EQ(WlanEnumInterfaces(handle, nullptr, &interfaces), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanGetAvailableNetworkList(handle, &guid, 1, nullptr, &networks),
            ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanConnect(handle, &guid, &parameters, nullptr), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanDisconnect(handle, &guid, nullptr), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanSetProfile(handle, &guid, 0, document.c_str(), nullptr, FALSE, nullptr, &reason),
            ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanDeleteProfile(handle, &guid, u"qevadhoc", nullptr), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(interfaces, nullptr);
  EXPECT_EQ(networks, nullptr);

  // Declared after bus, so it is destroyed first. From here on the service is on the same bus, and
  // the handle opened before has to find it without being opened again.
  MockNetworkManager mock(bus->Directory());
  mock.Load({{"devices", {Device("wlan0", "02:00:00:00:00:01")}}});
  ASSERT_EQ(WlanEnumInterfaces(handle, nullptr, &interfaces), 0u);
  EXPECT_EQ(interfaces->dwNumberOfItems, 1u);
  WlanFreeMemory(interfaces);
  EXPECT_EQ(WlanCloseHandle(handle, nullptr), 0u);
}

// No bus at all at the address: the same number, and a later call tries
// again.
TEST(WlanApiWithoutNetworkManager, NoBusAtTheAddress) {
  // No private bus is started here, so the address the test was given is used as it is. The
  // assertion stops the test if that could be the machine's own bus.
  ASSERT_EQ(UnsafeSystemBusReason(), "");
  HANDLE handle = nullptr;
  DWORD version = 0;
  ASSERT_EQ(WlanOpenHandle(2, nullptr, &version, &handle), 0u);
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  EXPECT_EQ(WlanEnumInterfaces(handle, nullptr, &interfaces), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanEnumInterfaces(handle, nullptr, &interfaces), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_EQ(WlanCloseHandle(handle, nullptr), 0u);
}

TEST(WlanApiSafety, HelpersRefuseTheMachinesSystemBus) {
  // Copied into a string, since setenv below may make the pointer from getenv invalid.
  const std::string saved = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")
                                ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS")
                                : "";
  // The empty string stands for unset: that pass removes the variable instead of setting it.
  for (const char *address : {"", "unix:path=/run/dbus/system_bus_socket",
                              "unix:path=/var/run/dbus/system_bus_socket"}) {
    if (*address)
      setenv("DBUS_SYSTEM_BUS_ADDRESS", address, 1);
    else
      unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_NE(UnsafeSystemBusReason(), "") << address;
    // The constructor throws before it changes the variable, and the destructor of an object that
    // was never completed does not run, so the address under test is still there for the next
    // check.
    EXPECT_THROW(PrivateBus(), std::runtime_error) << address;
    EXPECT_THROW(MockNetworkManager("/tmp"), std::runtime_error) << address;
  }
  // Later tests in the same process need the old address. If it was unset it is now empty, which
  // UnsafeSystemBusReason() treats alike.
  setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
}

} // namespace
} // namespace fenmark::test
