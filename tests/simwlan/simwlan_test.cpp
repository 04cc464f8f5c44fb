// Behaviour of the simulated Native Wifi service that the other tests lean
// on. The entry points are reached as the library reaches them: dlopen of the
// variant's path and dlsym.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sim_client.h"
#include "sim_profile.h"

namespace {

using fenmark::test::Narrow;
using fenmark::test::SimWlan;
using fenmark::test::Wide;
using nlohmann::json;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr DWORD HAS = WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
constexpr DWORD CONN = WLAN_AVAILABLE_NETWORK_CONNECTED;
constexpr DWORD ADHOC = WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES;

// A good ad hoc profile: IBSS, manual, open/WEP, a 5-character clear key.
const std::string kAdhocXml =
    "<?xml version=\"1.0\"?>\n"
    "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
    "<name>qevadhoc</name><SSIDConfig><SSID><name>qevadhoc</name></SSID>"
    "<nonBroadcast>false</nonBroadcast></SSIDConfig><connectionType>IBSS</connectionType>"
    "<connectionMode>manual</connectionMode><MSM><security><authEncryption>"
    "<authentication>open</authentication><encryption>WEP</encryption><useOneX>false</useOneX>"
    "</authEncryption><sharedKey><keyType>networkKey</keyType><protected>false</protected>"
    "<keyMaterial>80472</keyMaterial></sharedKey></security></MSM></WLANProfile>";

// The document with the first `from` replaced; used while the test tables are
// built, so a typo aborts the test binary at once.
std::string Edit(std::string text, const std::string &from, const std::string &to) {
  auto at = text.find(from);
  if (at == std::string::npos)
    throw std::logic_error("not in the document: " + from);
  return text.replace(at, from.size(), to);
}

json HomeNetwork() { return {{"ssid", "home"}, {"bssType", "infrastructure"}}; }
json HomeProfile() { return {{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}; }

// One network-list entry, as the tests compare it.
struct Row {
  std::string profile;
  std::string ssid;
  int bssType;
  bool connectable;
  DWORD flags;
  bool operator==(const Row &) const = default;
  friend void PrintTo(const Row &r, std::ostream *os) {
    *os << "{\"" << r.profile << "\", \"" << r.ssid << "\", " << r.bssType << ", "
        << r.connectable << ", " << r.flags << "}";
  }
};

class SimWlanTest : public testing::Test {
protected:
  void SetUp() override { sim.Reset(); }

  template <typename Fn> Fn Get(const char *name) {
    auto fn = sim.Entry<Fn>(name);
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }

  HANDLE Open() {
    HANDLE h = nullptr;
    DWORD version = 0;
    EXPECT_EQ(open(2, nullptr, &version, &h), 0u);
    return h;
  }

  // The entries of the interface's list, the block released at once.
  std::vector<Row> List(HANDLE h, int index, DWORD flags = 0) {
    GUID guid = sim.InterfaceGuid(static_cast<std::size_t>(index));
    PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
    std::vector<Row> rows;
    EXPECT_EQ(networks(h, &guid, flags, nullptr, &list), 0u);
    if (!list)
      return rows;
    for (DWORD i = 0; i < list->dwNumberOfItems; ++i) {
      const WLAN_AVAILABLE_NETWORK &n = list->Network[i];
      rows.push_back({Narrow(n.strProfileName),
                      std::string(reinterpret_cast<const char *>(n.dot11Ssid.ucSSID),
                                  n.dot11Ssid.uSSIDLength),
                      static_cast<int>(n.dot11BssType), n.bNetworkConnectable != 0, n.dwFlags});
    }
    freeMemory(list);
    return rows;
  }

  DWORD SetProfile(HANDLE h, int index, const std::string &xml, bool overwrite = false,
                   DWORD *reason = nullptr) {
    GUID guid = sim.InterfaceGuid(static_cast<std::size_t>(index));
    DWORD local = 0;
    std::u16string text = Wide(xml);
    return setProfile(h, &guid, 0, text.c_str(), nullptr, overwrite ? TRUE : FALSE, nullptr,
                      reason ? reason : &local);
  }

  DWORD Connect(HANDLE h, int index, const std::u16string &name,
                WLAN_CONNECTION_MODE mode = wlan_connection_mode_profile,
                DOT11_BSS_TYPE bss = dot11_BSS_type_any) {
    GUID guid = sim.InterfaceGuid(static_cast<std::size_t>(index));
    WLAN_CONNECTION_PARAMETERS p{mode, name.c_str(), nullptr, nullptr, bss, 0};
    return connect(h, &guid, &p, nullptr);
  }

  DWORD Disconnect(HANDLE h, int index) {
    GUID guid = sim.InterfaceGuid(static_cast<std::size_t>(index));
    return disconnect(h, &guid, nullptr);
  }

  DWORD Delete(HANDLE h, int index, const std::u16string &name) {
    GUID guid = sim.InterfaceGuid(static_cast<std::size_t>(index));
    return deleteProfile(h, &guid, name.c_str(), nullptr);
  }

  json Interface(int index) { return sim.State()["interfaces"][index]; }

  SimWlan sim{"simwlan"};
  decltype(&::WlanOpenHandle) open = Get<decltype(&::WlanOpenHandle)>("WlanOpenHandle");
  decltype(&::WlanCloseHandle) close = Get<decltype(&::WlanCloseHandle)>("WlanCloseHandle");
  decltype(&::WlanEnumInterfaces) enumInterfaces =
      Get<decltype(&::WlanEnumInterfaces)>("WlanEnumInterfaces");
  decltype(&::WlanGetAvailableNetworkList) networks =
      Get<decltype(&::WlanGetAvailableNetworkList)>("WlanGetAvailableNetworkList");
  decltype(&::WlanConnect) connect = Get<decltype(&::WlanConnect)>("WlanConnect");
  decltype(&::WlanDisconnect) disconnect = Get<decltype(&::WlanDisconnect)>("WlanDisconnect");
  decltype(&::WlanSetProfile) setProfile = Get<decltype(&::WlanSetProfile)>("WlanSetProfile");
  decltype(&::WlanDeleteProfile) deleteProfile =
      Get<decltype(&::WlanDeleteProfile)>("WlanDeleteProfile");
  decltype(&::WlanFreeMemory) freeMemory = Get<decltype(&::WlanFreeMemory)>("WlanFreeMemory");
};

// ------------------------------------------------------------ handles

TEST_F(SimWlanTest, OpenHandleNegotiatesAndChecksArguments) {
  HANDLE h = nullptr;
  DWORD version = 0;
  int reserved = 0;
  EXPECT_EQ(open(2, &reserved, &version, &h), 87u);
  EXPECT_EQ(open(2, nullptr, nullptr, &h), 87u);
  EXPECT_EQ(open(2, nullptr, &version, nullptr), 87u);
  EXPECT_EQ(h, nullptr);

  ASSERT_EQ(open(2, nullptr, &version, &h), 0u);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(version, 2u);
  EXPECT_EQ(sim.State()["openHandles"], 1);

  sim.Load({{"negotiatedVersion", 1}});
  HANDLE old = nullptr;
  ASSERT_EQ(open(2, nullptr, &version, &old), 0u);
  EXPECT_EQ(version, 1u);
  EXPECT_NE(old, h);
}

TEST_F(SimWlanTest, CloseHandleAndStaleHandles) {
  sim.Load({{"interfaces", {{{"networks", {HomeNetwork()}}}}}});
  GUID guid = sim.InterfaceGuid(0);
  HANDLE h = Open();
  int reserved = 0;
  EXPECT_EQ(close(nullptr, nullptr), 87u);
  EXPECT_EQ(close(h, &reserved), 87u);
  EXPECT_EQ(close(h, nullptr), 0u);
  EXPECT_EQ(close(h, nullptr), 6u);
  EXPECT_EQ(sim.State()["openHandles"], 0);

  // Every call that takes a handle: 6 for one closed, 87 for null.
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  EXPECT_EQ(enumInterfaces(h, nullptr, &interfaces), 6u);
  EXPECT_EQ(enumInterfaces(nullptr, nullptr, &interfaces), 87u);
  EXPECT_EQ(networks(h, &guid, 0, nullptr, &list), 6u);
  EXPECT_EQ(Connect(h, 0, u"home"), 6u);
  EXPECT_EQ(Disconnect(h, 0), 6u);
  EXPECT_EQ(SetProfile(h, 0, kAdhocXml), 6u);
  EXPECT_EQ(Delete(h, 0, u"home"), 6u);
  EXPECT_EQ(interfaces, nullptr);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(sim.Outstanding(), 0u);
}

TEST_F(SimWlanTest, BadArgumentsAndUnknownInterfaceGive87) {
  sim.Load({{"interfaces", {{{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}}}}});
  HANDLE h = Open();
  GUID guid = sim.InterfaceGuid(0);
  GUID unknown = fenmark::test::ParseGuid("00000000-1111-2222-3333-444444444444");
  int reserved = 0;
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  DWORD reason = 0;
  std::u16string xml = Wide(kAdhocXml);
  WLAN_CONNECTION_PARAMETERS p{wlan_connection_mode_profile, u"home", nullptr, nullptr,
                               dot11_BSS_type_any, 0};

  EXPECT_EQ(enumInterfaces(h, &reserved, &interfaces), 87u);
  EXPECT_EQ(enumInterfaces(h, nullptr, nullptr), 87u);
  EXPECT_EQ(networks(h, nullptr, 0, nullptr, &list), 87u);
  EXPECT_EQ(networks(h, &guid, 0, &reserved, &list), 87u);
  EXPECT_EQ(networks(h, &guid, 0, nullptr, nullptr), 87u);
  EXPECT_EQ(networks(h, &guid, 4, nullptr, &list), 87u); // unknown flag
  EXPECT_EQ(networks(h, &unknown, 0, nullptr, &list), 87u);
  EXPECT_EQ(connect(h, nullptr, &p, nullptr), 87u);
  EXPECT_EQ(connect(h, &guid, nullptr, nullptr), 87u);
  EXPECT_EQ(connect(h, &guid, &p, &reserved), 87u);
  EXPECT_EQ(connect(h, &unknown, &p, nullptr), 87u);
  EXPECT_EQ(disconnect(h, nullptr, nullptr), 87u);
  EXPECT_EQ(disconnect(h, &guid, &reserved), 87u);
  EXPECT_EQ(disconnect(h, &unknown, nullptr), 87u);
  EXPECT_EQ(setProfile(h, &guid, 0, xml.c_str(), nullptr, FALSE, nullptr, nullptr), 87u);
  EXPECT_EQ(setProfile(h, &guid, 0, nullptr, nullptr, FALSE, nullptr, &reason), 87u);
  EXPECT_EQ(setProfile(h, &guid, 1, xml.c_str(), nullptr, FALSE, nullptr, &reason), 87u);
  EXPECT_EQ(setProfile(h, &guid, 0, xml.c_str(), nullptr, FALSE, &reserved, &reason), 87u);
  EXPECT_EQ(setProfile(h, &unknown, 0, xml.c_str(), nullptr, FALSE, nullptr, &reason), 87u);
  EXPECT_EQ(deleteProfile(h, &guid, nullptr, nullptr), 87u);
  EXPECT_EQ(deleteProfile(h, &guid, u"home", &reserved), 87u);
  EXPECT_EQ(deleteProfile(h, &unknown, u"home", nullptr), 87u);

  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(Interface(0)["profiles"].size(), 1u);
  EXPECT_EQ(Interface(0)["state"], "disconnected");
}

// ------------------------------------------------------- network list

struct ListCase {
  const char *label;
  json interfaceJson;
  DWORD flags;
  std::vector<Row> expected;
  friend void PrintTo(const ListCase &c, std::ostream *os) { *os << c.label; }
};

class SimWlanListTest : public SimWlanTest, public testing::WithParamInterface<ListCase> {};

TEST_P(SimWlanListTest, EntriesAndFlags) {
  const ListCase &c = GetParam();
  sim.Load({{"interfaces", {c.interfaceJson}}});
  HANDLE h = Open();
  EXPECT_THAT(List(h, 0, c.flags), ElementsAreArray(c.expected));
  EXPECT_EQ(sim.Outstanding(), 0u);
}

const json kAdhocNetwork = {{"ssid", "qevadhoc"}, {"bssType", "independent"}};
const json kAdhocProfile = {{"name", "qevadhoc"}, {"bssType", "independent"}};

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanListTest,
    testing::Values(
        ListCase{"NetworkWithoutProfile", {{"networks", {HomeNetwork()}}}, 0,
                 {{"", "home", 1, true, 0}}},
        ListCase{"NetworkWithProfile",
                 {{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}}, 0,
                 {{"home", "home", 1, true, HAS}}},
        ListCase{"ConnectedThroughProfile",
                 {{"state", "connected"},
                  {"connectedProfile", "home"},
                  {"networks", {HomeNetwork()}},
                  {"profiles", {HomeProfile()}}},
                 ADHOC,
                 {{"home", "home", 1, true, HAS | CONN}}},
        ListCase{"OneEntryPerProfile",
                 {{"networks", {HomeNetwork()}},
                  {"profiles", {HomeProfile(), {{"name", "home-2"}, {"ssid", "home"}}}}},
                 0,
                 {{"home", "home", 1, true, HAS}, {"home-2", "home", 1, true, HAS}}},
        ListCase{"NotConnectable",
                 {{"networks", {{{"ssid", "far"}, {"connectable", false}}}}}, 0,
                 {{"", "far", 1, false, 0}}},
        ListCase{"AdhocProfileOutOfRangeWithoutFlag", {{"profiles", {kAdhocProfile}}}, 0, {}},
        ListCase{"AdhocProfileOutOfRangeWithFlag",
                 {{"profiles", {kAdhocProfile, HomeProfile()}}}, ADHOC,
                 {{"qevadhoc", "qevadhoc", 2, true, HAS}}},
        ListCase{"AdhocProfileInRangeListedOnce",
                 {{"networks", {kAdhocNetwork}}, {"profiles", {kAdhocProfile}}}, ADHOC,
                 {{"qevadhoc", "qevadhoc", 2, true, HAS}}},
        ListCase{"AdhocNetworkConnected",
                 {{"connectedProfile", "qevadhoc"},
                  {"networks", {kAdhocNetwork, HomeNetwork()}},
                  {"profiles", {kAdhocProfile}}},
                 ADHOC,
                 {{"qevadhoc", "qevadhoc", 2, true, HAS | CONN}, {"", "home", 1, true, 0}}},
        ListCase{"VerbatimAvailableNetworks",
                 {{"networks", {HomeNetwork()}},
                  {"profiles", {HomeProfile()}},
                  {"availableNetworks",
                   {{{"profileName", "QEVADHOC"},
                     {"ssid", "qevadhoc"},
                     {"bssType", "independent"},
                     {"connectable", false},
                     {"flags", 3}},
                    {{"profileName", "ghost"}, {"ssid", "x"}, {"flags", 1}}}}},
                 0,
                 {{"QEVADHOC", "qevadhoc", 2, false, 3}, {"ghost", "x", 1, true, 1}}},
        ListCase{"VerbatimEmpty",
                 {{"networks", {HomeNetwork()}}, {"availableNetworks", json::array()}}, 0, {}}),
    [](const testing::TestParamInfo<ListCase> &param) { return std::string(param.param.label); });

TEST_F(SimWlanTest, EnumInterfacesListsEveryInterface) {
  sim.Load({{"interfaces",
             {{{"description", "Card A"}, {"state", "connected"}},
              {{"guid", "{12345678-9abc-def0-1234-56789abcdef0}"}, {"state", "not_ready"}}}}});
  HANDLE h = Open();
  PWLAN_INTERFACE_INFO_LIST list = nullptr;
  ASSERT_EQ(enumInterfaces(h, nullptr, &list), 0u);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->dwNumberOfItems, 2u);
  EXPECT_EQ(Narrow(list->InterfaceInfo[0].strInterfaceDescription), "Card A");
  EXPECT_EQ(list->InterfaceInfo[0].isState, wlan_interface_state_connected);
  EXPECT_TRUE(list->InterfaceInfo[0].InterfaceGuid ==
              fenmark::test::ParseGuid("8f6c2b1e-0000-4000-8000-000000000001"));
  EXPECT_EQ(Narrow(list->InterfaceInfo[1].strInterfaceDescription), "Simulated wireless 2");
  EXPECT_EQ(list->InterfaceInfo[1].isState, wlan_interface_state_not_ready);
  EXPECT_TRUE(list->InterfaceInfo[1].InterfaceGuid ==
              fenmark::test::ParseGuid("12345678-9abc-def0-1234-56789abcdef0"));
  freeMemory(list);

  sim.Load(json::object());
  ASSERT_EQ(enumInterfaces(h, nullptr, &list), 0u);
  EXPECT_EQ(list->dwNumberOfItems, 0u);
  freeMemory(list);
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
}

// --------------------------------------------------- profile validation

struct ProfileCase {
  const char *label;
  std::string xml;
  DWORD reason; // 0: accepted
  friend void PrintTo(const ProfileCase &c, std::ostream *os) { *os << c.label; }
};

class SimWlanProfileTest : public SimWlanTest, public testing::WithParamInterface<ProfileCase> {};

TEST_P(SimWlanProfileTest, SetProfile) {
  const ProfileCase &c = GetParam();
  sim.Load({{"interfaces", {json::object()}}});
  HANDLE h = Open();
  DWORD reason = 12345;
  DWORD result = SetProfile(h, 0, c.xml, false, &reason);
  EXPECT_EQ(reason, c.reason);
  if (c.reason == 0) {
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Interface(0)["profiles"].size(), 1u);
  } else {
    EXPECT_EQ(result, 1206u) << sim.Calls().back().dump();
    EXPECT_EQ(Interface(0)["profiles"].size(), 0u);
  }
}

const std::string kOpenNone = Edit(
    Edit(kAdhocXml, "<encryption>WEP</encryption>", "<encryption>none</encryption>"),
    "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
    "<keyMaterial>80472</keyMaterial></sharedKey>",
    "");

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanProfileTest,
    testing::Values(
        ProfileCase{"AdhocWep", kAdhocXml, 0},
        ProfileCase{"AdhocWep13", Edit(kAdhocXml, "80472<", "abcdefghijklm<"), 0},
        ProfileCase{"AdhocWep26Hex",
                    Edit(kAdhocXml, "80472<", "0123456789abcdef0123456789<"), 0},
        ProfileCase{"AdhocOpenNone", kOpenNone, 0},
        ProfileCase{"AdhocSsidHex",
                    Edit(kAdhocXml, "<SSID><name>qevadhoc</name>",
                         "<SSID><hex>7165766164686F63</hex>"),
                    0},
        ProfileCase{"SsidHexOdd",
                    Edit(kAdhocXml, "<SSID><name>qevadhoc</name>", "<SSID><hex>716</hex>"),
                    simwlan::kProfileBadSsid},
        ProfileCase{"EssWpa2PskPassPhrase",
                    Edit(Edit(Edit(Edit(Edit(kAdhocXml, "IBSS", "ESS"), "open", "WPA2PSK"),
                                   "WEP", "AES"),
                              "networkKey", "passPhrase"),
                         "80472<", "long enough<"),
                    0},
        ProfileCase{"Malformed", Edit(kAdhocXml, "</WLANProfile>", ""), simwlan::kProfileMalformedXml},
        ProfileCase{"NotXml", "qevadhoc", simwlan::kProfileMalformedXml},
        ProfileCase{"WrongNamespace", Edit(kAdhocXml, "profile/v1", "profile/v9"),
                    simwlan::kProfileBadRoot},
        ProfileCase{"NoNamespace",
                    Edit(kAdhocXml,
                         " xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"", ""),
                    simwlan::kProfileBadRoot},
        ProfileCase{"WrongRoot",
                    Edit(Edit(kAdhocXml, "<WLANProfile ", "<WlanProfile "), "</WLANProfile>",
                         "</WlanProfile>"),
                    simwlan::kProfileBadRoot},
        ProfileCase{"NoName", Edit(kAdhocXml, "<name>qevadhoc</name><SSIDConfig>", "<SSIDConfig>"),
                    simwlan::kProfileBadName},
        ProfileCase{"EmptyName",
                    Edit(kAdhocXml, "<name>qevadhoc</name><SSIDConfig>", "<name></name><SSIDConfig>"),
                    simwlan::kProfileBadName},
        ProfileCase{"NoSsid", Edit(kAdhocXml, "<SSID><name>qevadhoc</name></SSID>", ""),
                    simwlan::kProfileBadSsid},
        ProfileCase{"NoConnectionType", Edit(kAdhocXml, "<connectionType>IBSS</connectionType>", ""),
                    simwlan::kProfileBadConnectionType},
        ProfileCase{"BadConnectionType", Edit(kAdhocXml, ">IBSS<", ">BSS<"),
                    simwlan::kProfileBadConnectionType},
        ProfileCase{"AdhocAuto", Edit(kAdhocXml, ">manual<", ">auto<"), simwlan::kProfileBadConnectionMode},
        ProfileCase{"AdhocNoMode",
                    Edit(kAdhocXml, "<connectionMode>manual</connectionMode>", ""),
                    simwlan::kProfileBadConnectionMode},
        ProfileCase{"NoMsm", Edit(kAdhocXml, "<authentication>open</authentication>", ""),
                    simwlan::kProfileSecurityMissing},
        ProfileCase{"AdhocSharedWep", Edit(kAdhocXml, ">open<", ">shared<"), simwlan::kProfileBadAuthCipher},
        ProfileCase{"AdhocWpa2PskTkip",
                    Edit(Edit(kAdhocXml, ">open<", ">WPA2PSK<"), ">WEP<", ">TKIP<"),
                    simwlan::kProfileBadAuthCipher},
        ProfileCase{"UnknownCipher", Edit(kAdhocXml, ">WEP<", ">ROT13<"), simwlan::kProfileBadAuthCipher},
        ProfileCase{"WepWithoutKey",
                    Edit(kAdhocXml,
                         "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                         "<keyMaterial>80472</keyMaterial></sharedKey>",
                         ""),
                    simwlan::kProfileKeyMissing},
        ProfileCase{"WepKeyTooLong", Edit(kAdhocXml, "80472<", "804721<"), simwlan::kProfileBadKeyMaterial},
        ProfileCase{"WepTenNotHex", Edit(kAdhocXml, "80472<", "80472xxxxx<"),
                    simwlan::kProfileBadKeyMaterial},
        ProfileCase{"WepPassPhrase", Edit(kAdhocXml, ">networkKey<", ">passPhrase<"),
                    simwlan::kProfileBadKeyType},
        ProfileCase{"WepProtectedNotBool", Edit(kAdhocXml, "<protected>false", "<protected>no"),
                    simwlan::kProfileBadKeyProtected}),
    [](const testing::TestParamInfo<ProfileCase> &param) { return std::string(param.param.label); });

TEST_F(SimWlanTest, SetProfileStoresAndRefusesDuplicates) {
  sim.Load({{"interfaces", {{{"profiles", {HomeProfile()}}}}}});
  HANDLE h = Open();
  ASSERT_EQ(SetProfile(h, 0, kAdhocXml), 0u);
  json stored = Interface(0)["profiles"][1];
  EXPECT_EQ(stored["name"], "qevadhoc");
  EXPECT_EQ(stored["ssid"], "qevadhoc");
  EXPECT_EQ(stored["bssType"], "independent");
  EXPECT_EQ(stored["xml"], kAdhocXml);

  EXPECT_EQ(SetProfile(h, 0, kAdhocXml), 183u);
  std::string otherKey = Edit(kAdhocXml, "80472<", "12345<");
  EXPECT_EQ(SetProfile(h, 0, otherKey, true), 0u);
  EXPECT_EQ(Interface(0)["profiles"][1]["xml"], otherKey);
  // Names are case-sensitive in the store: another profile.
  EXPECT_EQ(SetProfile(h, 0, Edit(kAdhocXml, "<name>qevadhoc</name><SSIDConfig>",
                                  "<name>QEVADHOC</name><SSIDConfig>")),
            0u);
  EXPECT_EQ(Interface(0)["profiles"].size(), 3u);
}

TEST_F(SimWlanTest, OldestPlatformKnowsAdhocProfilesWithSuffix) {
  sim.Load({{"negotiatedVersion", 1}, {"interfaces", {json::object()}}});
  HANDLE h = Open();
  ASSERT_EQ(SetProfile(h, 0, kAdhocXml), 0u);
  EXPECT_EQ(Interface(0)["profiles"][0]["name"], "qevadhoc-adhoc");
  EXPECT_EQ(sim.CallsTo("WlanSetProfile")[0]["storedAs"], "qevadhoc-adhoc");
  EXPECT_THAT(List(h, 0, ADHOC), ElementsAre(Row{"qevadhoc-adhoc", "qevadhoc", 2, true, HAS}));
  EXPECT_EQ(Connect(h, 0, u"qevadhoc"), 1168u);
  EXPECT_EQ(Connect(h, 0, u"qevadhoc-adhoc"), 0u);
  EXPECT_EQ(Interface(0)["state"], "ad_hoc_network_formed");
}

// ------------------------------------------- connect, disconnect, delete

TEST_F(SimWlanTest, ConnectAdhocFormsTheNetworkAndDisconnectLeavesIt) {
  sim.Load({{"interfaces",
             {{{"connectedProfile", "home"},
               {"networks", {HomeNetwork()}},
               {"profiles", {HomeProfile()}}}}}});
  EXPECT_EQ(Interface(0)["state"], "connected");
  HANDLE h = Open();
  ASSERT_EQ(SetProfile(h, 0, kAdhocXml), 0u);
  EXPECT_THAT(List(h, 0, ADHOC), ElementsAre(Row{"home", "home", 1, true, HAS | CONN},
                                             Row{"qevadhoc", "qevadhoc", 2, true, HAS}));

  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);
  json itf = Interface(0);
  EXPECT_EQ(itf["state"], "ad_hoc_network_formed");
  EXPECT_EQ(itf["connectedProfile"], "qevadhoc");
  EXPECT_EQ(itf["networks"].size(), 2u);
  EXPECT_THAT(List(h, 0, 0), ElementsAre(Row{"home", "home", 1, true, HAS},
                                         Row{"qevadhoc", "qevadhoc", 2, true, HAS | CONN}));

  ASSERT_EQ(Disconnect(h, 0), 0u);
  itf = Interface(0);
  EXPECT_EQ(itf["state"], "disconnected");
  EXPECT_EQ(itf["connectedProfile"], "");
  EXPECT_EQ(itf["networks"].size(), 1u); // the network it formed is gone
  EXPECT_EQ(Disconnect(h, 0), 0u);       // already disconnected: succeeds (our choice)

  ASSERT_EQ(Connect(h, 0, u"home", wlan_connection_mode_profile, dot11_BSS_type_infrastructure),
            0u);
  EXPECT_EQ(Interface(0)["state"], "connected");
  EXPECT_EQ(Interface(0)["connectedProfile"], "home");
}

TEST_F(SimWlanTest, ConnectToNetworkOutOfRangeLeavesTheInterfaceDisconnected) {
  sim.Load({{"interfaces", {{{"connectedProfile", "home"}, {"profiles", {HomeProfile()}}}}}});
  HANDLE h = Open();
  EXPECT_EQ(Connect(h, 0, u"home"), 0u);
  EXPECT_EQ(Interface(0)["state"], "disconnected");
  EXPECT_EQ(Interface(0)["connectedProfile"], "");
}

TEST_F(SimWlanTest, ConnectChecksItsParameters) {
  sim.Load({{"interfaces", {{{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}}}}});
  HANDLE h = Open();
  struct Case {
    const char *label;
    std::u16string name;
    WLAN_CONNECTION_MODE mode;
    DOT11_BSS_TYPE bss;
    DWORD expected;
  } cases[] = {
      {"empty name", u"", wlan_connection_mode_profile, dot11_BSS_type_any, 87},
      {"256 units", std::u16string(256, u'a'), wlan_connection_mode_profile, dot11_BSS_type_any, 87},
      {"temporary profile (not simulated)", u"home", wlan_connection_mode_temporary_profile,
       dot11_BSS_type_any, 87},
      {"auto", u"home", wlan_connection_mode_auto, dot11_BSS_type_any, 87},
      {"invalid", u"home", wlan_connection_mode_invalid, dot11_BSS_type_any, 87},
      {"bad BSS type", u"home", wlan_connection_mode_profile, static_cast<DOT11_BSS_TYPE>(0), 87},
      {"other BSS type than the profile's", u"home", wlan_connection_mode_profile,
       dot11_BSS_type_independent, 87},
      {"missing profile (sim: 1168)", u"work", wlan_connection_mode_profile, dot11_BSS_type_any,
       1168},
      {"case differs: missing", u"HOME", wlan_connection_mode_profile, dot11_BSS_type_any, 1168},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Connect(h, 0, c.name, c.mode, c.bss), c.expected) << c.label;
  GUID guid = sim.InterfaceGuid(0);
  WLAN_CONNECTION_PARAMETERS nullName{wlan_connection_mode_profile, nullptr, nullptr, nullptr,
                                      dot11_BSS_type_any, 0};
  EXPECT_EQ(connect(h, &guid, &nullName, nullptr), 87u);
  EXPECT_EQ(Interface(0)["state"], "disconnected");
}

TEST_F(SimWlanTest, DeleteProfileDisconnectsWhenConnectedThroughIt) {
  sim.Load({{"interfaces",
             {{{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}},
              {{"connectedProfile", "qevadhoc"},
               {"networks", {HomeNetwork()}},
               {"profiles", {HomeProfile(), kAdhocProfile}}}}}});
  EXPECT_EQ(Interface(1)["state"], "ad_hoc_network_formed");
  HANDLE h = Open();
  EXPECT_EQ(Delete(h, 1, u"QEVADHOC"), 1168u); // case-sensitive
  EXPECT_EQ(Delete(h, 1, u"home"), 0u);         // not the connected one
  EXPECT_EQ(Interface(1)["state"], "ad_hoc_network_formed");
  EXPECT_EQ(Delete(h, 1, u"qevadhoc"), 0u);
  json itf = Interface(1);
  EXPECT_EQ(itf["state"], "disconnected");
  EXPECT_EQ(itf["connectedProfile"], "");
  EXPECT_EQ(itf["profiles"].size(), 0u);
  EXPECT_EQ(Delete(h, 1, u"qevadhoc"), 1168u);
  EXPECT_EQ(Interface(0)["profiles"].size(), 1u); // profiles are per interface
}

// ----------------------------------------------------- block accounting

TEST_F(SimWlanTest, BlocksAreCountedAndBadReleasesAreFaults) {
  sim.Load({{"interfaces", {{{"networks", {HomeNetwork()}}}}}});
  HANDLE h = Open();
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
  GUID guid = sim.InterfaceGuid(0);
  ASSERT_EQ(enumInterfaces(h, nullptr, &interfaces), 0u);
  ASSERT_EQ(networks(h, &guid, 0, nullptr, &list), 0u);
  EXPECT_EQ(sim.Outstanding(), 2u);

  freeMemory(list);
  freeMemory(interfaces);
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);

  int local = 0;
  freeMemory(list);    // released already: a fault, not a crash
  freeMemory(nullptr); // a fault
  freeMemory(&local);  // never handed out: a fault
  EXPECT_EQ(sim.Faults(), 3u);
  EXPECT_EQ(sim.Outstanding(), 0u);

  std::vector<json> frees = sim.CallsTo("WlanFreeMemory");
  ASSERT_EQ(frees.size(), 5u);
  EXPECT_EQ(frees[0]["blockKind"], "networkList");
  EXPECT_EQ(frees[0]["blockId"], 2);
  EXPECT_EQ(frees[1]["blockKind"], "interfaceList");
  EXPECT_FALSE(frees[1].contains("fault"));
  EXPECT_EQ(frees[2]["fault"], "double");
  EXPECT_EQ(frees[3]["fault"], "null");
  EXPECT_EQ(frees[4]["fault"], "unknown");
}

// ----------------------------------------------------- failure injection

TEST_F(SimWlanTest, FailuresHitChosenCallsAndHandOutNoBlock) {
  sim.Load({{"interfaces",
             {{{"networks", {HomeNetwork()}}}, {{"networks", {HomeNetwork()}}}}},
            {"failures",
             {{{"call", "WlanGetAvailableNetworkList"}, {"interface", 1}, {"error", 1062},
               {"times", 1}},
              {{"call", "WlanConnect"}, {"error", 5}}}}});
  HANDLE h = Open();
  GUID first = sim.InterfaceGuid(0);
  GUID second = sim.InterfaceGuid(1);
  PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;

  ASSERT_EQ(networks(h, &first, 0, nullptr, &list), 0u);
  freeMemory(list);
  list = nullptr;
  EXPECT_EQ(networks(h, &second, 0, nullptr, &list), 1062u);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(sim.Outstanding(), 0u) << "a failed call hands out no block";
  ASSERT_EQ(networks(h, &second, 0, nullptr, &list), 0u); // once only
  freeMemory(list);

  EXPECT_EQ(Connect(h, 0, u"anything"), 5u); // every time, any interface
  EXPECT_EQ(Connect(h, 1, u"anything"), 5u);
  json failures = sim.State()["failures"];
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0]["call"], "WlanConnect");

  sim.Load({{"failures", {{{"call", "WlanEnumInterfaces"}, {"error", 8}}}}});
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  EXPECT_EQ(enumInterfaces(h, nullptr, &interfaces), 8u);
  EXPECT_EQ(interfaces, nullptr);
  EXPECT_EQ(sim.Outstanding(), 0u);
}

// ------------------------------------------------------------ call log

TEST_F(SimWlanTest, CallLogRecordsEveryCallWithItsArguments) {
  sim.Load({{"interfaces", {{{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}}}}});
  HANDLE h = Open();
  PWLAN_INTERFACE_INFO_LIST interfaces = nullptr;
  ASSERT_EQ(enumInterfaces(h, nullptr, &interfaces), 0u);
  List(h, 0, ADHOC);
  SetProfile(h, 0, kAdhocXml);
  Connect(h, 0, u"qevadhoc");
  Disconnect(h, 0);
  Delete(h, 0, u"qevadhoc");
  freeMemory(interfaces);
  close(h, nullptr);

  EXPECT_THAT(sim.CallNames(),
              ElementsAre("WlanOpenHandle", "WlanEnumInterfaces", "WlanGetAvailableNetworkList",
                          "WlanFreeMemory", "WlanSetProfile", "WlanConnect", "WlanDisconnect",
                          "WlanDeleteProfile", "WlanFreeMemory", "WlanCloseHandle"));
  json calls = sim.Calls();
  EXPECT_EQ(calls[0]["clientVersion"], 2);
  EXPECT_EQ(calls[0]["handle"], 1);
  EXPECT_EQ(calls[2]["flags"], ADHOC);
  EXPECT_EQ(calls[2]["interface"], 0);
  EXPECT_EQ(calls[2]["interfaceGuid"], "8f6c2b1e-0000-4000-8000-000000000001");
  json set = calls[4];
  EXPECT_EQ(set["profileXml"], kAdhocXml);
  EXPECT_EQ(set["flags"], 0);
  EXPECT_EQ(set["overwrite"], false);
  EXPECT_EQ(set["securityNull"], true);
  EXPECT_EQ(set["result"], 0);
  json conn = calls[5];
  EXPECT_EQ(conn["profileName"], "qevadhoc");
  EXPECT_EQ(conn["connectionMode"], 0);
  EXPECT_EQ(conn["bssType"], 3);
  EXPECT_EQ(conn["connectionFlags"], 0);
  EXPECT_EQ(conn["ssidNull"], true);
  EXPECT_EQ(conn["bssidListNull"], true);
  EXPECT_EQ(conn["reservedNull"], true);
  EXPECT_EQ(calls[7]["profileName"], "qevadhoc");
  EXPECT_EQ(calls[9]["handle"], 1);

  sim.ClearCalls();
  EXPECT_TRUE(sim.Calls().empty());
}

// ------------------------------------------------------------ scenarios

TEST_F(SimWlanTest, BadScenariosAreRefused) {
  const json bad[] = {
      json::array(),
      {{"interfaces", {{{"state", "asleep"}}}}},
      {{"interfaces", {{{"guid", "not-a-guid"}}}}},
      {{"interfaces", {{{"networks", {{{"bssType", "independent"}}}}}}}},
      {{"interfaces", {{{"profiles", {HomeProfile(), HomeProfile()}}}}}},
      {{"interfaces", {json::object(), {{"guid", "8f6c2b1e-0000-4000-8000-000000000001"}}}}},
      {{"failures", {{{"call", "WlanConnect"}}}}},
  };
  for (const json &scenario : bad)
    EXPECT_THROW(sim.Load(scenario), std::runtime_error) << scenario.dump();
}

TEST_F(SimWlanTest, ProfileFromXmlOnlyTakesItsFields) {
  sim.Load({{"interfaces", {{{"profiles", {{{"xml", kAdhocXml}}}}}}}});
  json profile = Interface(0)["profiles"][0];
  EXPECT_EQ(profile["name"], "qevadhoc");
  EXPECT_EQ(profile["bssType"], "independent");
  EXPECT_EQ(profile["security"], true);
}

// The scenario and the state file named by the environment, and the state
// tool that prints them.
TEST_F(SimWlanTest, EnvironmentScenarioAndStateFile) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("simwlan-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string scenario = (dir / "scenario.json").string();
  std::string stateFile = (dir / "state.json").string();
  std::ofstream(scenario) << json{{"interfaces",
                                   {{{"connectedProfile", "home"},
                                     {"networks", {HomeNetwork()}},
                                     {"profiles", {HomeProfile()}}}}}}
                                 .dump();
  ::setenv("FENMARK_SIMWLAN_SCENARIO", scenario.c_str(), 1);
  ::setenv("FENMARK_SIMWLAN_STATE_FILE", stateFile.c_str(), 1);

  sim.ReloadFromEnvironment();
  HANDLE h = Open(); // first use: loads the scenario, writes the state file
  ASSERT_TRUE(std::filesystem::exists(stateFile));
  EXPECT_EQ(Interface(0)["connectedProfile"], "home");
  ASSERT_EQ(SetProfile(h, 0, kAdhocXml), 0u);
  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);

  // Another process would read the state file, not the scenario.
  sim.ReloadFromEnvironment();
  json itf = Interface(0);
  EXPECT_EQ(itf["state"], "ad_hoc_network_formed");
  EXPECT_EQ(itf["connectedProfile"], "qevadhoc");
  EXPECT_EQ(itf["profiles"].size(), 2u);

  std::string tool = std::filesystem::path(fenmark::test::SimWlanPath()).parent_path() /
                     "simwlan_state";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen((tool + " " + stateFile).c_str(), "r"),
                                               ::pclose);
  ASSERT_TRUE(pipe);
  std::string printed;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()))
    printed += buffer;
  EXPECT_THAT(printed, testing::HasSubstr("ad_hoc_network_formed, on profile \"qevadhoc\""));
  EXPECT_THAT(printed, testing::HasSubstr("qevadhoc (independent, formed here)"));
  EXPECT_THAT(printed, testing::HasSubstr("profiles: home (infrastructure), qevadhoc (independent)"));

  ::unsetenv("FENMARK_SIMWLAN_SCENARIO");
  ::unsetenv("FENMARK_SIMWLAN_STATE_FILE");
  sim.Reset();
  std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------ variants

struct VariantCase {
  const char *variant;
  const char *omitted; // nullptr: none
  friend void PrintTo(const VariantCase &c, std::ostream *os) { *os << c.variant; }
};

class SimWlanVariantTest : public testing::TestWithParam<VariantCase> {};

TEST_P(SimWlanVariantTest, ExportsAllButTheOmittedEntryPoint) {
  const VariantCase &c = GetParam();
  SimWlan sim(c.variant);
  const char *entryPoints[] = {"WlanOpenHandle",    "WlanCloseHandle",   "WlanEnumInterfaces",
                               "WlanGetAvailableNetworkList", "WlanConnect", "WlanDisconnect",
                               "WlanSetProfile",    "WlanDeleteProfile", "WlanFreeMemory"};
  for (const char *name : entryPoints) {
    bool omitted = c.omitted && std::string(name) == c.omitted;
    EXPECT_EQ(sim.Symbol(name) == nullptr, omitted) << name;
  }
  for (const char *name : {"SimWlan_Reset", "SimWlan_LoadScenarioJson", "SimWlan_StateJson",
                           "SimWlan_CallLogJson", "SimWlan_OutstandingBlocks"})
    EXPECT_NE(sim.Symbol(name), nullptr) << name;
  // The service's own code is not exported.
  EXPECT_EQ(sim.Symbol("_ZN7simwlan7Service8InstanceEv"), nullptr);
  sim.Reset();
  EXPECT_NO_THROW(sim.Load({{"interfaces", {json::object()}}}));
  EXPECT_EQ(sim.State()["interfaces"].size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanVariantTest,
    testing::Values(VariantCase{"simwlan", nullptr},
                    VariantCase{"simwlan_no_connect", "WlanConnect"}),
    [](const testing::TestParamInfo<VariantCase> &param) {
      return std::string(param.param.variant);
    });

} // namespace
