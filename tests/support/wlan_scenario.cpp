#include "wlan_scenario.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "adhoc_profile.h"
#include "entry_point_aside.h"
#include "saved_network.h"

namespace fenmark::test {

using nlohmann::json;

namespace {

constexpr DWORD kHasProfile = WLAN_AVAILABLE_NETWORK_HAS_PROFILE;
constexpr DWORD kConnected = WLAN_AVAILABLE_NETWORK_CONNECTED;

std::string Quoted(const json &entry, const char *member) {
  return " '" + entry.value(member, std::string()) + "'";
}

// Nullopt for the calls that the summary leaves out.
std::optional<std::string> Summarize(const json &entry) {
  static const std::map<std::string, std::string> kShort = {
      {"WlanEnumInterfaces", "enum"},   {"WlanGetAvailableNetworkList", "list"},
      {"WlanDisconnect", "disconnect"}, {"WlanSetProfile", "set"},
      {"WlanConnect", "connect"},       {"WlanDeleteProfile", "delete"}};
  const std::string call = entry.at("call").get<std::string>();
  const auto known = kShort.find(call);
  if (known == kShort.end())
    return std::nullopt;
  std::string text = known->second;
  if (entry.contains("interface"))
    text += " " + std::to_string(entry.at("interface").get<int>());
  if (call == "WlanConnect" || call == "WlanDeleteProfile")
    text += Quoted(entry, "profileName");
  return text;
}

} // namespace

// ------------------------------------------------------------ scenarios

json AdhocListing(bool connected, std::string_view profile) {
  return {{"profileName", profile},
          {"ssid", "qevadhoc"},
          {"bssType", "independent"},
          {"connectable", true},
          {"flags", kHasProfile | (connected ? kConnected : 0)}};
}

json InfrastructureListing(std::string_view profile, bool connected) {
  return {{"profileName", profile},
          {"ssid", profile},
          {"bssType", "infrastructure"},
          {"connectable", true},
          {"flags", kHasProfile | (connected ? kConnected : 0)}};
}

WlanScenario &WlanScenario::NegotiatedVersion(DWORD version) {
  scenario_["negotiatedVersion"] = version;
  return *this;
}

WlanScenario &WlanScenario::Interface(std::string_view state, std::string_view connectedProfile,
                                      std::vector<json> listings) {
  json itf = {{"state", state},
              {"connectedProfile", connectedProfile},
              {"networks", json::array()},
              {"profiles", json::array()},
              {"availableNetworks", listings}};
  for (const json &listing : listings)
    if (listing.at("flags").get<DWORD>() & kHasProfile)
      Store(itf, listing.at("profileName").get<std::string>(),
            listing.at("bssType").get<std::string>());
  if (!connectedProfile.empty())
    Store(itf, connectedProfile, "infrastructure");
  scenario_["interfaces"].push_back(std::move(itf));
  return *this;
}

WlanScenario &WlanScenario::ModelInterface(json itf) {
  scenario_["interfaces"].push_back(std::move(itf));
  return *this;
}

WlanScenario &WlanScenario::Stores(std::string_view profile, std::string_view bssType) {
  Store(LastInterface(), profile, bssType);
  return *this;
}

WlanScenario &WlanScenario::Fail(std::string_view call, DWORD error, int interfaceIndex,
                                 int times, int skip) {
  json failure = {{"call", call}, {"error", error}};
  if (interfaceIndex >= 0)
    failure["interface"] = interfaceIndex;
  if (times >= 0)
    failure["times"] = times;
  if (skip > 0)
    failure["skip"] = skip;
  scenario_["failures"].push_back(std::move(failure));
  return *this;
}

json &WlanScenario::LastInterface() { return scenario_["interfaces"].back(); }

json &WlanScenario::Target() {
  return scenario_["interfaces"].empty() ? scenario_ : LastInterface();
}

WlanScenario &WlanScenario::ConnectPolls(std::uint32_t polls) {
  Target()["connectDelay"] = {{"polls", polls}};
  return *this;
}

WlanScenario &WlanScenario::ConnectMs(std::uint32_t ms) {
  Target()["connectDelay"] = {{"ms", ms}};
  return *this;
}

WlanScenario &WlanScenario::AdhocOutcome(std::string_view outcome) {
  Target()["adhocOutcome"] = outcome;
  return *this;
}

WlanScenario &WlanScenario::ConnectOutcome(std::string_view outcome) {
  Target()["connectOutcome"] = outcome;
  return *this;
}

WlanScenario &WlanScenario::AdhocPairs(
    const std::vector<std::pair<std::string, std::string>> &pairs) {
  json list = json::array();
  for (const auto &[auth, cipher] : pairs)
    list.push_back({auth, cipher});
  LastInterface()["adhocPairs"] = std::move(list);
  return *this;
}

void WlanScenario::Store(json &itf, std::string_view profile, std::string_view bssType) {
  for (const json &stored : itf["profiles"])
    if (stored.at("name") == profile)
      return;
  // An SSID holds at most 32 bytes; a longer name stands for a network
  // whose SSID begins the same.
  const std::string_view ssid = profile.substr(0, DOT11_SSID_MAX_LENGTH);
  itf["profiles"].push_back({{"name", profile}, {"ssid", ssid}, {"bssType", bssType}});
  // Infrastructure networks must be in range to be joined; an ad hoc network
  // is formed by the station itself.
  if (bssType == "infrastructure")
    itf["networks"].push_back({{"ssid", ssid}, {"bssType", bssType}});
}

// ------------------------------------------------------------ the run

void WlanScenarioTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fenmark-wlan-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  home_ = pattern;
  ::setenv("USERPROFILE", home_.c_str(), 1);
}

void WlanScenarioTest::TearDown() {
  service_.reset();
  std::error_code ec;
  std::filesystem::remove_all(home_, ec);
}

void WlanScenarioTest::Start(const WlanScenario &scenario, std::string_view missing,
                             std::optional<std::string> savedName,
                             const std::function<void(WlanFunctionTable &)> &adjust) {
  if (savedName)
    SaveOldProfileName(reinterpret_cast<LPCWSTR>(Wide(*savedName).c_str()));

  sim_.emplace();
  sim_->Reset();
  sim_->Load(scenario.Json());
  WlanFunctionTable table = SimTable(sim_->Module(), missing);
  if (adjust)
    adjust(table);
  // As the start does it, before the probe and the switch.
  service_.emplace(table);
  ownership_ = SwitchOwnership{};
  ownership_.owner = NewOwnerMark();
  const std::vector<json> opens = sim_->CallsTo("WlanOpenHandle");
  if (!opens.empty())
    openHandle_ = opens.at(0).at("handle");
  sim_->ClearCalls();
}

void WlanScenarioTest::Reopen(const std::function<void(WlanFunctionTable &)> &adjust) {
  service_.reset();
  WlanFunctionTable table = SimTable(sim_->Module(), "");
  if (adjust)
    adjust(table);
  service_.emplace(table);
  ownership_ = SwitchOwnership{};
  ownership_.owner = NewOwnerMark();
}

std::vector<std::string> WlanScenarioTest::CallSummary() const {
  std::vector<std::string> summary;
  for (const json &entry : sim_->Calls())
    if (std::optional<std::string> text = Summarize(entry))
      summary.push_back(*text);
  return summary;
}

std::vector<std::string> WlanScenarioTest::InterfaceSummary() const {
  std::vector<std::string> summary;
  json state = sim_->State();
  for (const json &itf : state.at("interfaces")) {
    std::string text = itf.at("state").get<std::string>() + " on '" +
                       itf.at("connectedProfile").get<std::string>() + "' [";
    bool first = true;
    for (const json &profile : itf.at("profiles")) {
      text += (first ? "" : ",") + profile.at("name").get<std::string>();
      first = false;
    }
    summary.push_back(text + "]");
  }
  return summary;
}

std::optional<std::string> WlanScenarioTest::SettingsFileBytes() const {
  if (!std::filesystem::is_regular_file(SettingsFile()))
    return std::nullopt;
  std::ifstream file(SettingsFile(), std::ios::binary);
  if (!file)
    return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string WlanScenarioTest::SavedName() const {
  WCHAR buffer[WLAN_MAX_NAME_LENGTH];
  LoadOldProfileName(buffer);
  return Narrow(buffer);
}

void WlanScenarioTest::ExpectConstantArguments() const {
  std::string document = Narrow(AdhocProfileDocument().c_str());
  for (const json &entry : sim_->Calls()) {
    std::string call = entry.at("call").get<std::string>();
    SCOPED_TRACE(entry.dump());
    if (call == "WlanFreeMemory" || call == "WlanCloseHandle")
      continue;
    EXPECT_EQ(entry.at("handle"), openHandle_);
    EXPECT_EQ(entry.at("reservedNull"), true);
    if (call == "WlanGetAvailableNetworkList") {
      EXPECT_EQ(entry.at("flags"), WLAN_AVAILABLE_NETWORK_INCLUDE_ALL_ADHOC_PROFILES);
    }
    if (call == "WlanSetProfile") {
      EXPECT_EQ(entry.at("flags"), 0);
      EXPECT_EQ(entry.at("overwrite"), false);
      EXPECT_EQ(entry.at("securityNull"), true);
      EXPECT_EQ(entry.at("reasonCodeNull"), false);
      EXPECT_EQ(entry.at("profileXml"), document);
    }
    if (call == "WlanConnect") {
      EXPECT_EQ(entry.at("connectionMode"), wlan_connection_mode_profile);
      EXPECT_EQ(entry.at("bssType"), dot11_BSS_type_any);
      EXPECT_EQ(entry.at("connectionFlags"), 0);
      EXPECT_EQ(entry.at("ssidNull"), true);
      EXPECT_EQ(entry.at("bssidListNull"), true);
    }
  }
}

} // namespace fenmark::test
