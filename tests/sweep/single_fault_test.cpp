// The user's network comes first, whatever fails once. For every Native Wifi
// call that a start and its stop make (the stop's way back and, where the
// network does not form, the start's own), failing once with each of a refusal
// (5), a stopped service (1062) and a service's internal fault (1359), from
// an interface that never had the ad hoc profile and from one that has it
// stored and in range: the interface ends on the user's network by its
// exact name. On the way, a start that reports success has formed the ad
// hoc network, and a start that reports a failure has left the user on
// their network or is taking them back: no silent run, no stranded run.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adhoc_restore.h"
#include "adhoc_switch.h"
#include "wlan_scenario.h"

namespace fenmark::test {
namespace {

// On "home", in range; with the ad hoc profile stored and its network in
// range, or without.
nlohmann::json OnHome(bool adhocStored) {
  nlohmann::json itf = {
      {"state", "connected"},
      {"connectedProfile", "home"},
      {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}},
      {"profiles", {{{"name", "home"}, {"ssid", "home"}, {"bssType", "infrastructure"}}}}};
  if (adhocStored) {
    itf["networks"].push_back({{"ssid", "qevadhoc"}, {"bssType", "independent"}});
    itf["profiles"].push_back(
        {{"name", "qevadhoc"}, {"ssid", "qevadhoc"}, {"bssType", "independent"}});
  }
  return itf;
}
const std::string kOnHome = "connected on 'home'";
const std::string kOnAdhoc = "ad_hoc_network_formed on 'qevadhoc'";

struct StartingPoint {
  const char *name;
  WlanScenario scenario;
};

void PrintTo(const StartingPoint &point, std::ostream *out) { *out << point.name; }

struct Fault {
  std::string call;
  int skip; // the calls of that entry point let through first
  DWORD error;
};

std::string Describe(const Fault &fault) {
  return fault.call + " #" + std::to_string(fault.skip + 1) + " fails with " +
         std::to_string(fault.error);
}

class SingleFaultTest : public WlanScenarioTest,
                        public testing::WithParamInterface<StartingPoint> {
protected:
  // The interface's state and profile, without its store.
  std::string Where() {
    const std::string summary = InterfaceSummary().at(0);
    return summary.substr(0, summary.find(" ["));
  }

  // A start and its stop; the calls that they made.
  std::vector<std::string> StartAndStop(const WlanScenario &scenario,
                                        const std::string &trace) {
    SCOPED_TRACE(trace);
    Start(scenario, "", "stale");
    const DWORD started = SwitchToAdhoc(Service(), Ownership(), kTestPacing);
    Sim().Settle();
    if (started == ERROR_SUCCESS)
      EXPECT_EQ(Where(), kOnAdhoc) << "a start that reports success has formed the network";
    else
      EXPECT_EQ(Where(), kOnHome) << "a failed start (" << started << ") takes the user back";
    const std::vector<nlohmann::json> startCalls = Sim().Calls();

    const DWORD stopped = FinishSwitch(Service(), Ownership(), kTestPacing);
    Sim().Settle();
    EXPECT_EQ(Where(), kOnHome) << "after a stop that returned " << stopped;
    ExpectBlocksAccountedFor(Sim());

    std::vector<std::string> calls;
    for (const auto &entry : startCalls)
      calls.push_back(entry.at("call").get<std::string>());
    for (const auto &entry : Sim().Calls())
      calls.push_back(entry.at("call").get<std::string>());
    return calls;
  }
};

TEST_P(SingleFaultTest, TheUserEndsOnTheirNetwork) {
  const StartingPoint &point = GetParam();
  // The calls of an undisturbed start and stop are the places to fail.
  const std::vector<std::string> calls = StartAndStop(point.scenario, "without a fault");
  std::vector<Fault> faults;
  std::map<std::string, int> seen;
  for (const std::string &call : calls) {
    const int skip = seen[call]++;
    if (call == "WlanFreeMemory" || call == "WlanCloseHandle")
      continue;
    for (DWORD error : {5u, 1062u, 1359u}) // refused, service stopped, internal fault
      faults.push_back({call, skip, error});
  }
  ASSERT_GE(faults.size(), 30u) << "the start and the stop make their calls";

  for (const Fault &fault : faults) {
    WlanScenario scenario = point.scenario;
    scenario.Fail(fault.call, fault.error, -1, 1, fault.skip);
    StartAndStop(scenario, Describe(fault));
  }
}

INSTANTIATE_TEST_SUITE_P(
    From, SingleFaultTest,
    testing::Values(
        StartingPoint{"ProfileUnknown", WlanScenario().ModelInterface(OnHome(false))},
        StartingPoint{"ProfileStoredAndInRange", WlanScenario().ModelInterface(OnHome(true))},
        StartingPoint{"FormingTakesSomePolls",
                      WlanScenario().ModelInterface(OnHome(false)).ConnectPolls(3)},
        // The start's own way back runs, so its calls are swept too.
        StartingPoint{"FormationFails", WlanScenario()
                                            .ModelInterface(OnHome(false))
                                            .ConnectPolls(2)
                                            .AdhocOutcome("fails")}),
    [](const testing::TestParamInfo<StartingPoint> &row) { return std::string(row.param.name); });

} // namespace
} // namespace fenmark::test
