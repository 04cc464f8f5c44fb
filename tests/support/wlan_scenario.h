// Scenarios for the wireless halves of the start and the stop, run against
// the simulated Native Wifi service, and the views of the outcome that their
// tests compare: the calls in a short text form, the interfaces' state, the
// settings file and the accounting of the blocks handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "wlan_adhoc_context.h"
#include "block_ledger.h"
#include "sim_client.h"

namespace fenmark::test {

// Entries of an interface's network list, handed back verbatim by the
// service. A profiled entry also puts its profile into the interface's store
// (and an infrastructure one its network in range), so that connecting with
// it behaves as on a real system.
nlohmann::json AdhocListing(bool connected, std::string_view profile = "qevadhoc");
nlohmann::json InfrastructureListing(std::string_view profile, bool connected = false);

class WlanScenario {
public:
  WlanScenario &NegotiatedVersion(DWORD version);
  // An interface in `state` ("connected", "disconnected", ...), on the
  // profile `connectedProfile` (empty: none), whose list shows `listings`.
  WlanScenario &Interface(std::string_view state, std::string_view connectedProfile = "",
                          std::vector<nlohmann::json> listings = {});
  // A profile in the store of the last interface that no list shows.
  WlanScenario &Stores(std::string_view profile, std::string_view bssType);
  // Makes `call` fail with `error` (on one interface, or any: -1), every
  // time or the first `times` times.
  WlanScenario &Fail(std::string_view call, DWORD error, int interfaceIndex = -1, int times = -1);
  // How the last interface's connections go (the service's, before any
  // interface): a delay of `polls` observations or `ms` milliseconds, and an
  // outcome, "forms"/"connects", "fails" or "never".
  WlanScenario &ConnectPolls(std::uint32_t polls);
  WlanScenario &ConnectMs(std::uint32_t ms);
  WlanScenario &AdhocOutcome(std::string_view outcome);
  WlanScenario &ConnectOutcome(std::string_view outcome);
  // The last interface's driver's ad hoc pairs, e.g. {{"open", "WEP40"}};
  // {} is a driver without ad hoc support.
  WlanScenario &AdhocPairs(const std::vector<std::pair<std::string, std::string>> &pairs);

  const nlohmann::json &Json() const { return scenario_; }

private:
  nlohmann::json &LastInterface();
  // The last interface, or the scenario itself before any interface.
  nlohmann::json &Target();
  void Store(nlohmann::json &itf, std::string_view profile, std::string_view bssType);

  nlohmann::json scenario_ = {{"interfaces", nlohmann::json::array()},
                              {"failures", nlohmann::json::array()}};
};

// Runs one scenario: a settings directory of its own, the library bound to
// the service (less an entry point put aside, if asked), a client handle
// opened as the start opens it, and a call log that begins with the
// operation under test.
class WlanScenarioTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Binds and opens; false (and a failure) when that went wrong, among others
  // when this process is bound already: the binding lasts for the process,
  // so each case needs one of its own (ctest). `missing` names the entry
  // point put aside (empty: none); `savedName` seeds the settings file,
  // nullopt leaves it absent.
  [[nodiscard]] bool Start(const WlanScenario &scenario, std::string_view missing = "",
                           std::optional<std::string> savedName = "stale");

  SimWlan &Sim() { return *sim_; }
  WlanAdhocContext &Context() { return context_; }

  // Each call as "enum", "list 1", "disconnect 1", "set 1",
  // "connect 1 'name'", "delete 1 'name'", "query 1 state" (connection,
  // pairs, else the opcode's number), "free interfaces", "free network",
  // "free state", "free connection", "free pairs".
  std::vector<std::string> CallSummary() const;
  // Each interface as "<state> on '<profile>' [<stored profiles>]".
  std::vector<std::string> InterfaceSummary() const;

  // Where the settings file is.
  std::filesystem::path SettingsFile() const { return home_ / "qevadhoc.ini"; }
  // The settings file as bytes; nullopt when it does not exist.
  std::optional<std::string> SettingsFileBytes() const;
  std::string SavedName() const;

  // Every call carries the opened handle, a null reserved argument and the
  // constant arguments that the library always passes.
  void ExpectConstantArguments() const;
  // The context's fields are as Start left them.
  void ExpectContextUnchanged() const;

private:
  std::filesystem::path home_;
  std::optional<SimWlan> sim_;
  WlanAdhocContext context_;
  nlohmann::json openHandle_;
  DWORD openedVersion_ = 0;
  HANDLE openedClientHandle_ = nullptr;
};

} // namespace fenmark::test
