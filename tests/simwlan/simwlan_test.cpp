// Behaviour of the simulated Native Wifi service that the other tests lean
// on. The entry points are reached as the library reaches them: dlopen of the
// variant's path and dlsym.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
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

// Ad hoc pairs as a scenario writes them: [[authentication, cipher], ...].
json Pairs(std::initializer_list<std::pair<json, json>> pairs) {
  json out = json::array();
  for (const auto &[auth, cipher] : pairs)
    out.push_back(json::array({auth, cipher}));
  return out;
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

// The calls that look at an interface (and so count as a poll).
enum class Look { kQuery, kList, kEnum };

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

  // "<state> on '<profile>'", from the state (which observes nothing).
  std::string On(int index) {
    json itf = Interface(index);
    return itf["state"].get<std::string>() + " on '" + itf["connectedProfile"].get<std::string>() +
           "'";
  }

  // One WlanQueryInterface, its block copied and released at once.
  struct Answer {
    DWORD result = 0;
    DWORD size = 0;
    std::vector<unsigned char> bytes;
    WLAN_OPCODE_VALUE_TYPE type = wlan_opcode_value_type_invalid;
    template <typename T> T As() const {
      T value{};
      EXPECT_GE(bytes.size(), sizeof(T));
      std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(T)));
      return value;
    }
  };
  Answer Query(HANDLE h, int index, WLAN_INTF_OPCODE opcode) {
    GUID guid = sim.InterfaceGuid(static_cast<std::size_t>(index));
    Answer answer;
    PVOID data = nullptr;
    answer.result = query(h, &guid, opcode, nullptr, &answer.size, &data, &answer.type);
    if (data) {
      const auto *bytes = static_cast<const unsigned char *>(data);
      answer.bytes.assign(bytes, bytes + answer.size);
      freeMemory(data);
    }
    EXPECT_EQ(answer.result == 0, data != nullptr);
    return answer;
  }

  // One observation of the interface, by one of the calls that make one.
  void Observe(HANDLE h, int index, Look how) {
    switch (how) {
    case Look::kQuery:
      Query(h, index, wlan_intf_opcode_interface_state);
      break;
    case Look::kList:
      List(h, index);
      break;
    case Look::kEnum: {
      PWLAN_INTERFACE_INFO_LIST list = nullptr;
      EXPECT_EQ(enumInterfaces(h, nullptr, &list), 0u);
      freeMemory(list);
      break;
    }
    }
  }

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
  decltype(&::WlanQueryInterface) query =
      Get<decltype(&::WlanQueryInterface)>("WlanQueryInterface");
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
      {{"failures", {{{"call", "WlanFreeMemory"}, {"error", 8}}}}}, // has no result
      {{"failures", {{{"call", "WlanConnectTo"}, {"error", 8}}}}},
      {{"connectDelay", {{"polls", 1}, {"ms", 1}}}},
      {{"connectDelay", {{"seconds", 1}}}},
      {{"interfaces", {{{"connectDelay", {{"polls", -1}}}}}}},
      {{"adhocOutcome", "maybe"}},
      {{"adhocNeverForms", true}, {"adhocOutcome", "forms"}},
      {{"interfaces", {{{"connectOutcome", true}}}}},
      {{"interfaces", {{{"adhocPairs", json::array({json::array({"open"})})}}}}},
      {{"interfaces", {{{"adhocPairs", Pairs({{"open", "ROT13"}})}}}}},
      {{"interfaces", {{{"adhocPairs", Pairs({{"open", -1}})}}}}},
      {{"interfaces", {{{"adhocPairs", "open/WEP"}}}}},
      {{"interfaces", {{{"settleIn", {{"polls", 1}}}}}}}, // nothing to settle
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

// ------------------------------------------------------ query interface

// An ad hoc profile with a 13-character key (WEP104).
const std::string kAdhocXml13 = Edit(kAdhocXml, "80472<", "abcdefghijklm<");

TEST_F(SimWlanTest, QueryInterfaceChecksItsArguments) {
  sim.Load({{"interfaces", {{{"connectedProfile", "home"},
                             {"networks", {HomeNetwork()}},
                             {"profiles", {HomeProfile()}}}}}});
  HANDLE h = Open();
  HANDLE closed = Open();
  ASSERT_EQ(close(closed, nullptr), 0u);
  GUID guid = sim.InterfaceGuid(0);
  GUID unknown = fenmark::test::ParseGuid("00000000-1111-2222-3333-444444444444");
  int reserved = 0;
  auto *untouched = reinterpret_cast<PVOID>(std::uintptr_t{0x5a5a5a50});
  struct Case {
    const char *label;
    HANDLE handle;
    const GUID *guid;
    int opcode;
    PVOID reserved;
    bool nullSize;
    bool nullData;
    DWORD expected;
  } cases[] = {
      {"null handle", nullptr, &guid, 6, nullptr, false, false, 87},
      {"handle closed", closed, &guid, 6, nullptr, false, false, 6},
      {"null GUID", h, nullptr, 6, nullptr, false, false, 87},
      {"reserved not null", h, &guid, 6, &reserved, false, false, 87},
      {"null size pointer", h, &guid, 6, nullptr, true, false, 87},
      {"null data pointer", h, &guid, 6, nullptr, false, true, 87},
      {"opcode 0", h, &guid, 0, nullptr, false, false, 87},
      {"opcode 13", h, &guid, 13, nullptr, false, false, 87},
      {"private opcode", h, &guid, 0x10000101, nullptr, false, false, 87},
      {"unknown interface (sim: 87)", h, &unknown, 6, nullptr, false, false, 87},
      {"autoconf_enabled (sim: 50)", h, &guid, 1, nullptr, false, false, 50},
      {"infrastructure pairs (sim: 50)", h, &guid, 9, nullptr, false, false, 50},
      {"current_operation_mode (sim: 50)", h, &guid, 12, nullptr, false, false, 50},
  };
  for (const Case &c : cases) {
    DWORD size = 77;
    PVOID data = untouched;
    WLAN_OPCODE_VALUE_TYPE type = wlan_opcode_value_type_invalid;
    EXPECT_EQ(query(c.handle, c.guid, static_cast<WLAN_INTF_OPCODE>(c.opcode), c.reserved,
                    c.nullSize ? nullptr : &size, c.nullData ? nullptr : &data, &type),
              c.expected)
        << c.label;
    EXPECT_EQ(size, 77u) << c.label;
    EXPECT_EQ(data, untouched) << c.label;
    EXPECT_EQ(type, wlan_opcode_value_type_invalid) << c.label;
    EXPECT_EQ(sim.CallsTo("WlanQueryInterface").back()["result"], c.expected) << c.label;
  }
  EXPECT_EQ(sim.Outstanding(), 0u);
  // The value type may be left out.
  DWORD size = 0;
  PVOID data = nullptr;
  ASSERT_EQ(query(h, &guid, wlan_intf_opcode_interface_state, nullptr, &size, &data, nullptr), 0u);
  EXPECT_EQ(size, 4u);
  freeMemory(data);
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
  EXPECT_EQ(On(0), "connected on 'home'");
}

TEST_F(SimWlanTest, QueryInterfaceStateAnswersEveryState) {
  for (int state = 0; state <= 7; ++state) {
    sim.Load({{"interfaces", {{{"state", state}}}}});
    HANDLE h = Open();
    Answer a = Query(h, 0, wlan_intf_opcode_interface_state);
    EXPECT_EQ(a.result, 0u) << state;
    EXPECT_EQ(a.size, 4u) << state;
    EXPECT_EQ(a.As<DWORD>(), static_cast<DWORD>(state));
    EXPECT_EQ(a.type, wlan_opcode_value_type_query_only);
    json logged = sim.CallsTo("WlanQueryInterface").back();
    EXPECT_EQ(logged["opcode"], 6);
    EXPECT_EQ(logged["opcodeName"], "interface_state");
    EXPECT_EQ(logged["dataSize"], 4);
  }
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.CallsTo("WlanFreeMemory").back()["blockKind"], "interfaceState");
}

struct ConnectionCase {
  const char *label;
  json interfaceJson;
  DWORD result; // 0 or 5023
  WLAN_INTERFACE_STATE state;
  std::string profile;
  std::string ssid;
  DOT11_BSS_TYPE bssType;
  bool security;
  DOT11_AUTH_ALGORITHM auth;
  DOT11_CIPHER_ALGORITHM cipher;
  ULONG signal; // 0 while joining, as the whole association
  friend void PrintTo(const ConnectionCase &c, std::ostream *os) { *os << c.label; }
};

class SimWlanConnectionTest : public SimWlanTest,
                              public testing::WithParamInterface<ConnectionCase> {};

TEST_P(SimWlanConnectionTest, CurrentConnection) {
  const ConnectionCase &c = GetParam();
  sim.Load({{"interfaces", {c.interfaceJson}}});
  std::string before = On(0);
  HANDLE h = Open();
  Answer a = Query(h, 0, wlan_intf_opcode_current_connection);
  ASSERT_EQ(a.result, c.result);
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(On(0), before) << "a query changes nothing";
  if (c.result != 0) {
    EXPECT_TRUE(a.bytes.empty());
    return;
  }
  ASSERT_EQ(a.size, sizeof(WLAN_CONNECTION_ATTRIBUTES));
  EXPECT_EQ(a.type, wlan_opcode_value_type_query_only);
  auto attributes = a.As<WLAN_CONNECTION_ATTRIBUTES>();
  EXPECT_EQ(attributes.isState, c.state);
  EXPECT_EQ(attributes.wlanConnectionMode, wlan_connection_mode_profile);
  EXPECT_EQ(Narrow(attributes.strProfileName), c.profile);
  const WLAN_ASSOCIATION_ATTRIBUTES &assoc = attributes.wlanAssociationAttributes;
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(assoc.dot11Ssid.ucSSID),
                        assoc.dot11Ssid.uSSIDLength),
            c.ssid);
  EXPECT_EQ(assoc.dot11BssType, c.bssType);
  EXPECT_EQ(assoc.wlanSignalQuality, c.signal);
  bool on = c.state == wlan_interface_state_connected ||
            c.state == wlan_interface_state_ad_hoc_network_formed;
  EXPECT_EQ(assoc.ulRxRate != 0, on);
  EXPECT_EQ(assoc.dot11Bssid[0] != 0, on);
  const WLAN_SECURITY_ATTRIBUTES &security = attributes.wlanSecurityAttributes;
  EXPECT_EQ(security.bSecurityEnabled != 0, c.security);
  EXPECT_EQ(security.bOneXEnabled, FALSE);
  EXPECT_EQ(security.dot11AuthAlgorithm, c.auth);
  EXPECT_EQ(security.dot11CipherAlgorithm, c.cipher);
  EXPECT_EQ(sim.CallsTo("WlanFreeMemory").back()["blockKind"], "connectionAttributes");
}

// A case that current_connection refuses with 5023.
ConnectionCase OnNoProfile(const char *label, json interfaceJson) {
  return {label, std::move(interfaceJson), ERROR_INVALID_STATE, wlan_interface_state_disconnected,
          "", "", dot11_BSS_type_any, false, DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_NONE, 0};
}

const json kHomeSigned = {{"ssid", "home"}, {"signal", 70}};

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanConnectionTest,
    testing::Values(
        ConnectionCase{"Connected",
                       {{"connectedProfile", "home"},
                        {"networks", {kHomeSigned}},
                        {"profiles", {HomeProfile()}}},
                       0, wlan_interface_state_connected, "home", "home",
                       dot11_BSS_type_infrastructure, false, DOT11_AUTH_ALGO_80211_OPEN,
                       DOT11_CIPHER_ALGO_NONE, 70},
        ConnectionCase{"ConnectedSecuredWithoutDocument",
                       {{"connectedProfile", "office"},
                        {"networks", {{{"ssid", "corp"}, {"signal", 40}}}},
                        {"profiles", {{{"name", "office"}, {"ssid", "corp"}, {"security", true}}}}},
                       0, wlan_interface_state_connected, "office", "corp",
                       dot11_BSS_type_infrastructure, true, DOT11_AUTH_ALGO_RSNA_PSK,
                       DOT11_CIPHER_ALGO_CCMP, 40},
        ConnectionCase{"FormedWep40",
                       {{"connectedProfile", "qevadhoc"},
                        {"networks", {{{"ssid", "qevadhoc"}, {"bssType", "independent"}}}},
                        {"profiles", {{{"xml", kAdhocXml}}}}},
                       0, wlan_interface_state_ad_hoc_network_formed, "qevadhoc", "qevadhoc",
                       dot11_BSS_type_independent, true, DOT11_AUTH_ALGO_80211_OPEN,
                       DOT11_CIPHER_ALGO_WEP40, 80},
        ConnectionCase{"FormedWep104",
                       {{"connectedProfile", "qevadhoc"},
                        {"networks", {{{"ssid", "qevadhoc"}, {"bssType", "independent"}}}},
                        {"profiles", {{{"xml", kAdhocXml13}}}}},
                       0, wlan_interface_state_ad_hoc_network_formed, "qevadhoc", "qevadhoc",
                       dot11_BSS_type_independent, true, DOT11_AUTH_ALGO_80211_OPEN,
                       DOT11_CIPHER_ALGO_WEP104, 80},
        ConnectionCase{"JoiningShowsTheProfileAndNoAssociation",
                       {{"state", "associating"},
                        {"connectedProfile", "home"},
                        {"networks", {kHomeSigned}},
                        {"profiles", {HomeProfile()}}},
                       0, wlan_interface_state_associating, "home", "home",
                       dot11_BSS_type_infrastructure, false, DOT11_AUTH_ALGO_80211_OPEN,
                       DOT11_CIPHER_ALGO_NONE, 0},
        ConnectionCase{"AuthenticatingOnProfileNotStored",
                       {{"state", "authenticating"}, {"connectedProfile", "cafe"}}, 0,
                       wlan_interface_state_authenticating, "cafe", "cafe",
                       dot11_BSS_type_infrastructure, false, DOT11_AUTH_ALGO_80211_OPEN,
                       DOT11_CIPHER_ALGO_NONE, 0},
        OnNoProfile("Disconnected", {{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}}),
        OnNoProfile("NotReady", {{"state", "not_ready"}, {"profiles", {HomeProfile()}}}),
        OnNoProfile("ConnectedOnNoProfile", {{"state", "connected"}}),
        OnNoProfile("DiscoveringOnNoProfile", {{"state", "discovering"}})),
    [](const testing::TestParamInfo<ConnectionCase> &param) {
      return std::string(param.param.label);
    });

TEST_F(SimWlanTest, QueryAdhocPairsAnswersTheDriversList) {
  using Expected = std::vector<std::pair<DWORD, DWORD>>;
  struct Case {
    const char *label;
    json pairs; // null: the default
    Expected expected;
  } cases[] = {
      {"default", nullptr, {{1, 1}, {1, 5}, {1, 0x101}}},
      {"no ad hoc support", json::array(), {}},
      {"without WEP", Pairs({{"RSNA_PSK", "CCMP"}}), {{7, 4}}},
      {"by number", Pairs({{1, 257}, {2, "WEP40"}, {"WPA_PSK", 2}}), {{1, 0x101}, {2, 1}, {4, 2}}},
  };
  for (const Case &c : cases) {
    json itf = json::object();
    if (!c.pairs.is_null())
      itf["adhocPairs"] = c.pairs;
    sim.Load({{"interfaces", {itf}}});
    HANDLE h = Open();
    Answer a = Query(h, 0, wlan_intf_opcode_supported_adhoc_auth_cipher_pairs);
    ASSERT_EQ(a.result, 0u) << c.label;
    EXPECT_EQ(a.type, wlan_opcode_value_type_query_only);
    ASSERT_GE(a.size, 4u + 8u) << c.label;
    DWORD count = a.As<DWORD>();
    ASSERT_EQ(count, c.expected.size()) << c.label;
    ASSERT_GE(a.size, 4u + 8u * count);
    Expected got;
    for (DWORD i = 0; i < count; ++i) {
      DOT11_AUTH_CIPHER_PAIR pair{};
      std::memcpy(&pair, a.bytes.data() + 4 + 8 * i, sizeof pair);
      got.emplace_back(pair.AuthAlgoId, pair.CipherAlgoId);
    }
    EXPECT_EQ(got, c.expected) << c.label;
    EXPECT_EQ(sim.CallsTo("WlanQueryInterface").back()["items"], count);
    // The state keeps what the scenario said, in names.
    EXPECT_EQ(Interface(0).contains("adhocPairs"), !c.pairs.is_null()) << c.label;
  }
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
}

// ------------------------------------------------ connections under way

struct SettleCase {
  const char *label;
  json serviceJson;   // top-level members
  json interfaceJson; // the interface's own members
  std::u16string profile;
  std::uint32_t polls; // observations that still see it joining
  std::string joining; // while it joins
  std::string after;   // once settled
  std::vector<Row> listAfter;
  friend void PrintTo(const SettleCase &c, std::ostream *os) { *os << c.label; }
};

class SimWlanSettleTest : public SimWlanTest,
                          public testing::WithParamInterface<std::tuple<SettleCase, int>> {};

// The interface is on "home"; it asks for the case's profile and is looked
// at, by one kind of call, until the connection settles.
TEST_P(SimWlanSettleTest, SettlesAfterItsPollsAsItsOutcomeSays) {
  const SettleCase &c = std::get<0>(GetParam());
  auto how = static_cast<Look>(std::get<1>(GetParam()));
  json itf = {{"connectedProfile", "home"},
              {"networks", {HomeNetwork(), {{"ssid", "work"}}}},
              {"profiles", {HomeProfile(), {{"name", "work"}}}}};
  itf.update(c.interfaceJson);
  json scenario = c.serviceJson;
  scenario["interfaces"] = {itf};
  sim.Load(scenario);
  HANDLE h = Open();
  ASSERT_EQ(SetProfile(h, 0, kAdhocXml), 0u);
  ASSERT_EQ(Connect(h, 0, c.profile), 0u);
  std::string name = Narrow(c.profile.c_str());
  for (std::uint32_t i = 0; i < c.polls; ++i) {
    EXPECT_EQ(On(0), c.joining) << "before observation " << i + 1;
    if (how != Look::kList) {
      Observe(h, 0, how);
      continue;
    }
    // While it joins, nothing is marked connected, and the network it would
    // form is not in range yet.
    std::vector<Row> rows = List(h, 0);
    EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const Row &r) { return r.flags & CONN; }));
    EXPECT_EQ(Interface(0)["networks"].size(), 2u);
  }
  if (c.polls > 0) {
    EXPECT_EQ(On(0), c.joining) << "after " << c.polls << " observations";
  }
  Observe(h, 0, how); // settles before it answers
  EXPECT_EQ(On(0), c.after);
  EXPECT_THAT(List(h, 0), ElementsAreArray(c.listAfter));
  EXPECT_FALSE(Interface(0).contains("settleIn"));
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
}

std::string SettleCaseName(const testing::TestParamInfo<SimWlanSettleTest::ParamType> &info) {
  static const char *kLooks[] = {"Query", "List", "Enum"};
  return std::string(std::get<0>(info.param).label) + "By" + kLooks[std::get<1>(info.param)];
}

const Row kHomeRow{"home", "home", 1, true, HAS};
const Row kWorkRow{"work", "work", 1, true, HAS};
const Row kWorkOnRow{"work", "work", 1, true, HAS | CONN};
const Row kFormedRow{"qevadhoc", "qevadhoc", 2, true, HAS | CONN};

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanSettleTest,
    testing::Combine(
        testing::Values(
            SettleCase{"AdhocFormsAtOnceByDefault", json::object(), json::object(), u"qevadhoc", 0,
                       "", "ad_hoc_network_formed on 'qevadhoc'",
                       {kHomeRow, kWorkRow, kFormedRow}},
            SettleCase{"AdhocFormsAfterThreePolls", json::object(),
                       {{"connectDelay", {{"polls", 3}}}}, u"qevadhoc", 3,
                       "associating on 'qevadhoc'", "ad_hoc_network_formed on 'qevadhoc'",
                       {kHomeRow, kWorkRow, kFormedRow}},
            SettleCase{"AdhocFailsAfterTwoPolls", {{"connectDelay", {{"polls", 2}}}},
                       {{"adhocOutcome", "fails"}}, u"qevadhoc", 2, "associating on 'qevadhoc'",
                       "disconnected on ''", {kHomeRow, kWorkRow}},
            SettleCase{"AdhocNeverFormsOldName", {{"adhocNeverForms", true}}, json::object(),
                       u"qevadhoc", 0, "", "disconnected on ''", {kHomeRow, kWorkRow}},
            SettleCase{"AdhocNeverSettles", {{"adhocOutcome", "never"}},
                       {{"connectDelay", {{"polls", 1}}}}, u"qevadhoc", 4,
                       "associating on 'qevadhoc'", "associating on 'qevadhoc'",
                       {kHomeRow, kWorkRow}},
            SettleCase{"AdhocWithoutDriverSupport", json::object(),
                       {{"adhocPairs", json::array()}, {"connectDelay", {{"polls", 1}}}},
                       u"qevadhoc", 1, "associating on 'qevadhoc'", "disconnected on ''",
                       {kHomeRow, kWorkRow}},
            SettleCase{"InfrastructureConnectsAfterOnePoll", {{"connectDelay", {{"polls", 1}}}},
                       json::object(), u"work", 1, "associating on 'work'", "connected on 'work'",
                       {kHomeRow, kWorkOnRow}},
            SettleCase{"InfrastructureFails", json::object(),
                       {{"connectDelay", {{"polls", 2}}}, {"connectOutcome", "fails"}}, u"work",
                       2, "associating on 'work'", "disconnected on ''", {kHomeRow, kWorkRow}},
            SettleCase{"AdhocOutcomeLeavesInfrastructureAlone",
                       {{"adhocOutcome", "fails"}, {"connectDelay", {{"polls", 1}}}},
                       json::object(), u"work", 1, "associating on 'work'", "connected on 'work'",
                       {kHomeRow, kWorkOnRow}}),
        testing::Values(static_cast<int>(Look::kQuery),
                        static_cast<int>(Look::kList),
                        static_cast<int>(Look::kEnum))),
    SettleCaseName);

TEST_F(SimWlanTest, PollsAreCountedPerInterfaceAndOnlyByLooks) {
  sim.Load({{"connectDelay", {{"polls", 2}}},
            {"interfaces", {{{"profiles", {kAdhocProfile}}}, {{"profiles", {kAdhocProfile}}}}},
            {"failures", {{{"call", "WlanQueryInterface"}, {"interface", 0}, {"error", 1062},
                           {"times", 1}}}}});
  HANDLE h = Open();
  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);
  ASSERT_EQ(Connect(h, 1, u"qevadhoc"), 0u);
  EXPECT_EQ(Interface(0)["settleIn"], json({{"polls", 2}}));
  // Neither the other calls nor the control functions count.
  ASSERT_EQ(SetProfile(h, 0, Edit(kAdhocXml, "<name>qevadhoc</name><SSIDConfig>",
                                  "<name>other</name><SSIDConfig>")),
            0u);
  EXPECT_EQ(Delete(h, 0, u"other"), 0u);
  sim.State();
  sim.Calls();
  // A look that an injected failure answers still counts.
  EXPECT_EQ(Query(h, 0, wlan_intf_opcode_interface_state).result, 1062u);
  EXPECT_EQ(Interface(0)["settleIn"], json({{"polls", 1}}));
  EXPECT_EQ(Interface(1)["settleIn"], json({{"polls", 2}}));
  Answer joining = Query(h, 0, wlan_intf_opcode_current_connection);
  ASSERT_EQ(joining.result, 0u);
  EXPECT_EQ(joining.As<WLAN_CONNECTION_ATTRIBUTES>().isState, wlan_interface_state_associating);
  // A look with bad arguments does not.
  GUID guid = sim.InterfaceGuid(0);
  PVOID data = nullptr;
  EXPECT_EQ(query(h, &guid, wlan_intf_opcode_interface_state, nullptr, nullptr, &data, nullptr),
            87u);
  Answer formed = Query(h, 0, wlan_intf_opcode_interface_state);
  EXPECT_EQ(formed.As<DWORD>(), static_cast<DWORD>(wlan_interface_state_ad_hoc_network_formed));
  EXPECT_EQ(On(1), "associating on 'qevadhoc'");
  EXPECT_EQ(sim.Outstanding(), 0u);
}

TEST_F(SimWlanTest, MillisecondDelaysSettleAtTheFirstLookAfterThem) {
  sim.Load({{"interfaces",
             {{{"profiles", {kAdhocProfile}}, {"connectDelay", {{"ms", 600000}}}},
              {{"profiles", {kAdhocProfile}}, {"connectDelay", {{"ms", 2}}}}}}});
  HANDLE h = Open();
  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);
  ASSERT_EQ(Connect(h, 1, u"qevadhoc"), 0u);
  // Polls do not shorten a delay in time.
  for (int i = 0; i < 5; ++i)
    Observe(h, 0, Look::kQuery);
  EXPECT_EQ(On(0), "associating on 'qevadhoc'");
  EXPECT_GT(Interface(0)["settleIn"]["ms"].get<long long>(), 500000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The state snapshot is a look at the service too.
  EXPECT_EQ(On(1), "ad_hoc_network_formed on 'qevadhoc'");
  EXPECT_EQ(On(0), "associating on 'qevadhoc'");
  EXPECT_EQ(sim.Settle(), 1u);
  EXPECT_EQ(On(0), "ad_hoc_network_formed on 'qevadhoc'");
}

TEST_F(SimWlanTest, DisconnectOrAnotherConnectCancelsTheConnectionUnderWay) {
  sim.Load({{"connectDelay", {{"polls", 1}}},
            {"interfaces",
             {{{"connectedProfile", "home"},
               {"networks", {HomeNetwork()}},
               {"profiles", {HomeProfile(), kAdhocProfile}}}}}});
  HANDLE h = Open();
  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);
  EXPECT_EQ(On(0), "associating on 'qevadhoc'");
  ASSERT_EQ(Disconnect(h, 0), 0u);
  EXPECT_EQ(On(0), "disconnected on ''");
  EXPECT_FALSE(Interface(0).contains("settleIn"));
  for (int i = 0; i < 3; ++i)
    Observe(h, 0, Look::kEnum);
  EXPECT_EQ(sim.Settle(), 0u);
  EXPECT_EQ(On(0), "disconnected on ''") << "a cancelled connection never settles";

  ASSERT_EQ(Connect(h, 0, u"home"), 0u);
  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);
  EXPECT_EQ(On(0), "associating on 'qevadhoc'");
  EXPECT_EQ(Interface(0)["settleIn"], json({{"polls", 1}}));
  EXPECT_EQ(sim.Settle(), 1u);
  EXPECT_EQ(On(0), "ad_hoc_network_formed on 'qevadhoc'");
  EXPECT_THAT(List(h, 0, 0), ElementsAre(Row{"home", "home", 1, true, HAS}, kFormedRow));

  // Deleting the profile being joined cancels too.
  ASSERT_EQ(Connect(h, 0, u"home"), 0u);
  ASSERT_EQ(Delete(h, 0, u"home"), 0u);
  EXPECT_EQ(On(0), "disconnected on ''");
  EXPECT_EQ(sim.Settle(), 0u);
}

struct BusyCase {
  const char *label;
  json interfaceJson;
  std::uint32_t polls;  // observations that still see it busy
  std::string busy;     // until then
  std::string settled;  // after that, or after Settle
  friend void PrintTo(const BusyCase &c, std::ostream *os) { *os << c.label; }
};

class SimWlanBusyTest : public SimWlanTest, public testing::WithParamInterface<BusyCase> {};

TEST_P(SimWlanBusyTest, BusyInterfaceSettles) {
  const BusyCase &c = GetParam();
  json itf = {{"networks", {HomeNetwork()}}, {"profiles", {HomeProfile()}}};
  itf.update(c.interfaceJson);
  sim.Load({{"interfaces", {itf}}});
  HANDLE h = Open();
  // The state reads back as the same scenario, the countdown included.
  sim.Load(sim.State());
  for (std::uint32_t i = 0; i < c.polls; ++i) {
    EXPECT_EQ(On(0), c.busy);
    EXPECT_THAT(List(h, 0), ElementsAre(Row{"home", "home", 1, true, HAS}))
        << "busy is not connected";
  }
  EXPECT_EQ(On(0), c.busy);
  Observe(h, 0, Look::kQuery);
  sim.Settle(); // for those that wait for it
  EXPECT_EQ(On(0), c.settled);
  bool connected = c.settled == "connected on 'home'";
  EXPECT_THAT(List(h, 0), ElementsAre(Row{"home", "home", 1, true, HAS | (connected ? CONN : 0)}));
}

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanBusyTest,
    testing::Values(
        BusyCase{"AssociatingConnectsAfterItsDelay",
                 {{"state", "associating"}, {"connectedProfile", "home"},
                  {"connectDelay", {{"polls", 2}}}},
                 2, "associating on 'home'", "connected on 'home'"},
        BusyCase{"AuthenticatingConnectsAtTheFirstLook",
                 {{"state", "authenticating"}, {"connectedProfile", "home"},
                  {"connectDelay", {{"polls", 0}}}},
                 0, "authenticating on 'home'", "connected on 'home'"},
        BusyCase{"DiscoveringSettleInWins",
                 {{"state", "discovering"}, {"connectedProfile", "home"},
                  {"connectDelay", {{"polls", 9}}}, {"settleIn", {{"polls", 1}}}},
                 1, "discovering on 'home'", "connected on 'home'"},
        BusyCase{"AssociatingFails",
                 {{"state", "associating"}, {"connectedProfile", "home"},
                  {"connectDelay", {{"polls", 1}}}, {"connectOutcome", "fails"}},
                 1, "associating on 'home'", "disconnected on ''"},
        BusyCase{"AssociatingForEver",
                 {{"state", "associating"}, {"connectedProfile", "home"},
                  {"connectDelay", {{"polls", 1}}}, {"connectOutcome", "never"}},
                 3, "associating on 'home'", "associating on 'home'"},
        BusyCase{"AssociatingOnNothing",
                 {{"state", "associating"}, {"connectDelay", {{"polls", 1}}}},
                 1, "associating on ''", "disconnected on ''"},
        BusyCase{"DisconnectingLeaves",
                 {{"state", "disconnecting"}, {"connectedProfile", "home"},
                  {"connectDelay", {{"polls", 1}}}},
                 1, "disconnecting on 'home'", "disconnected on ''"},
        BusyCase{"WithoutDelayOnlySettleEndsIt",
                 {{"state", "associating"}, {"connectedProfile", "home"}}, 4,
                 "associating on 'home'", "connected on 'home'"}),
    [](const testing::TestParamInfo<BusyCase> &param) { return std::string(param.param.label); });

struct PairCase {
  const char *label;
  json pairs;
  std::string xml;
  bool forms;
  friend void PrintTo(const PairCase &c, std::ostream *os) { *os << c.label; }
};

class SimWlanPairTest : public SimWlanTest, public testing::WithParamInterface<PairCase> {};

TEST_P(SimWlanPairTest, TheDriverFormsOnlyWhatItSupports) {
  const PairCase &c = GetParam();
  sim.Load({{"interfaces", {{{"adhocPairs", c.pairs}}}}});
  HANDLE h = Open();
  ASSERT_EQ(SetProfile(h, 0, c.xml), 0u);
  ASSERT_EQ(Connect(h, 0, u"qevadhoc"), 0u);
  EXPECT_EQ(On(0), c.forms ? "ad_hoc_network_formed on 'qevadhoc'" : "disconnected on ''");
  EXPECT_EQ(Interface(0)["networks"].size(), c.forms ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SimWlan, SimWlanPairTest,
    testing::Values(
        PairCase{"Wep40KeyWithWep40", Pairs({{"open", "WEP40"}}), kAdhocXml, true},
        PairCase{"Wep40KeyWithAnyWep", Pairs({{"open", "WEP"}}), kAdhocXml, true},
        PairCase{"Wep40KeyWithWep104Only", Pairs({{"open", "WEP104"}}), kAdhocXml, false},
        PairCase{"Wep40KeyWithSharedWep40", Pairs({{"shared_key", "WEP40"}}), kAdhocXml, false},
        PairCase{"Wep104KeyWithWep104", Pairs({{"open", "WEP104"}}), kAdhocXml13, true},
        PairCase{"Wep104KeyWithWep40Only", Pairs({{"open", "WEP40"}}), kAdhocXml13, false},
        PairCase{"ProtectedKeyWithWep40",
                 Pairs({{"open", "WEP40"}}),
                 Edit(Edit(kAdhocXml, "<protected>false", "<protected>true"), "80472<", "01000000D08C9DDF<"),
                 true},
        PairCase{"WepWithoutWepPairs", Pairs({{"RSNA_PSK", "CCMP"}}), kAdhocXml, false},
        PairCase{"WepWithoutAdhocSupport", json::array(), kAdhocXml, false},
        PairCase{"OpenNetworkWithAnyPair", Pairs({{"RSNA_PSK", "CCMP"}}), kOpenNone, true},
        PairCase{"OpenNetworkWithoutAdhocSupport", json::array(), kOpenNone, false}),
    [](const testing::TestParamInfo<PairCase> &param) { return std::string(param.param.label); });

// ----------------------------------------------------- failing once

// Every entry point with a result fails its first call when told to, and
// answers the second as it would have.
TEST_F(SimWlanTest, EveryEntryPointFailsOnceWhenToldSo) {
  struct Case {
    const char *call;
    std::function<DWORD(HANDLE &)> make;
  };
  const std::vector<Case> cases = {
      {"WlanOpenHandle",
       [this](HANDLE &h) {
         DWORD version = 0;
         return open(2, nullptr, &version, &h);
       }},
      {"WlanCloseHandle", [this](HANDLE &h) { return close(h, nullptr); }},
      {"WlanEnumInterfaces",
       [this](HANDLE &h) {
         PWLAN_INTERFACE_INFO_LIST list = nullptr;
         DWORD r = enumInterfaces(h, nullptr, &list);
         if (list)
           freeMemory(list);
         return r;
       }},
      {"WlanGetAvailableNetworkList",
       [this](HANDLE &h) {
         GUID guid = sim.InterfaceGuid(0);
         PWLAN_AVAILABLE_NETWORK_LIST list = nullptr;
         DWORD r = networks(h, &guid, 0, nullptr, &list);
         if (list)
           freeMemory(list);
         return r;
       }},
      {"WlanConnect", [this](HANDLE &h) { return Connect(h, 0, u"home"); }},
      {"WlanDisconnect", [this](HANDLE &h) { return Disconnect(h, 0); }},
      {"WlanSetProfile", [this](HANDLE &h) { return SetProfile(h, 0, kAdhocXml); }},
      {"WlanDeleteProfile", [this](HANDLE &h) { return Delete(h, 0, u"home"); }},
      {"WlanQueryInterface",
       [this](HANDLE &h) { return Query(h, 0, wlan_intf_opcode_interface_state).result; }},
  };
  for (const Case &c : cases) {
    sim.Load({{"interfaces",
               {{{"connectedProfile", "home"},
                 {"networks", {HomeNetwork()}},
                 {"profiles", {HomeProfile()}}}}},
              {"failures", {{{"call", c.call}, {"error", 1062}, {"times", 1}}}}});
    HANDLE h = std::string(c.call) == "WlanOpenHandle" ? nullptr : Open();
    HANDLE first = h;
    json before = Interface(0);
    EXPECT_EQ(c.make(first), 1062u) << c.call;
    EXPECT_EQ(Interface(0), before) << c.call << ": a failed call changes nothing";
    EXPECT_TRUE(sim.State()["failures"].empty()) << c.call;
    EXPECT_EQ(sim.Outstanding(), 0u) << c.call;
    HANDLE second = h;
    EXPECT_EQ(c.make(second), 0u) << c.call;
    std::vector<json> logged = sim.CallsTo(c.call);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front()["result"], 1062) << c.call;
  }
  EXPECT_EQ(sim.Outstanding(), 0u);
  EXPECT_EQ(sim.Faults(), 0u);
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
                               "WlanSetProfile",    "WlanDeleteProfile", "WlanFreeMemory",
                               "WlanQueryInterface"};
  for (const char *name : entryPoints) {
    bool omitted = c.omitted && std::string(name) == c.omitted;
    EXPECT_EQ(sim.Symbol(name) == nullptr, omitted) << name;
  }
  for (const char *name : {"SimWlan_Reset", "SimWlan_LoadScenarioJson", "SimWlan_StateJson",
                           "SimWlan_CallLogJson", "SimWlan_OutstandingBlocks", "SimWlan_Settle"})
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
