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

#include <functional>

#include "adhoc_pacing.h"
#include "block_ledger.h"
#include "sim_client.h"
#include "switch_record.h"
#include "wlan_service.h"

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
  // An interface as the service's own model: its lists follow from its
  // state, its stored profiles and the networks in range, as they change.
  WlanScenario &ModelInterface(nlohmann::json itf);
  // A profile in the store of the last interface that no list shows.
  WlanScenario &Stores(std::string_view profile, std::string_view bssType);
  // Makes `call` fail with `error` (on one interface, or any: -1), every
  // time or the first `times` times, after letting `skip` such calls through.
  WlanScenario &Fail(std::string_view call, DWORD error, int interfaceIndex = -1, int times = -1,
                     int skip = 0);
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

// The start's and the stop's bounds in tests: the same rules without the
// pauses. The simulated service counts readings, not time, so the outcome
// of each case does not depend on the clock.
inline const AdhocPacing kTestPacing{.formPollMilliseconds = 1,
                                     .formTimeoutMilliseconds = 500,
                                     .formGraceMilliseconds = 50,
                                     .returnTimeoutMilliseconds = 500,
                                     .stopRetry = {3, 0}};

// Runs one scenario: a settings directory of its own, and the service's one
// owner over the simulated service's table (less an entry point put aside,
// if asked), with a call log that begins with the operation under test.
// Every case runs in the same process.
class WlanScenarioTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // `missing` names the entry point put aside (empty: none); `savedName`
  // seeds the settings file, nullopt leaves it absent; `adjust` may change
  // the table further before the service is opened over it.
  void Start(const WlanScenario &scenario, std::string_view missing = "",
             std::optional<std::string> savedName = "stale",
             const std::function<void(WlanFunctionTable &)> &adjust = {});

  // A new host process: the service's owner is dropped without a stop and
  // a new one opened over the same simulated service, which keeps its
  // state, as does the settings file.
  void Reopen(const std::function<void(WlanFunctionTable &)> &adjust = {});

  SimWlan &Sim() { return *sim_; }
  WlanService &Service() { return *service_; }
  // What the context would carry from the start to its stop: fresh, with a
  // mark of its own, for every Start.
  SwitchOwnership &Ownership() { return ownership_; }

  // The requests and the reads that choose, each as "enum", "list 1",
  // "disconnect 1", "set 1", "connect 1 'name'" or "delete 1 'name'". The
  // releases are left to the ledger, the handle to the service's own tests,
  // the queries (and their count, which depends on time) to the rows that
  // are about them.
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

private:
  std::filesystem::path home_;
  std::optional<SimWlan> sim_;
  std::optional<WlanService> service_;
  SwitchOwnership ownership_;
  nlohmann::json openHandle_;
};

} // namespace fenmark::test
