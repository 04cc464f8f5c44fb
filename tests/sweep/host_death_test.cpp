// The user's network comes first, whenever the host dies. For every Native
// Wifi call that a start and its stop make, the host dies right after that
// call (the service carries out what it accepted; nothing the library asks
// afterwards reaches it), without a stop; the service finishes what is
// under way, as a real one does while nobody asks; then a new host starts
// and stops, once with an agent answering its probe and once without. From
// every starting point the interface ends on the user's network by its
// exact name, no ad hoc profile is left behind, and the saved name is
// never lost.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "adhoc_session.h"
#include "saved_network.h"
#include "wlan_scenario.h"

namespace fenmark::test {
namespace {

const std::string kName = "Home \"5G\" caf\xC3\xA9";

nlohmann::json OnHome() {
  nlohmann::json itf = {
      {"state", "connected"},
      {"connectedProfile", kName},
      {"networks", {{{"ssid", "home"}, {"bssType", "infrastructure"}}}},
      {"profiles", {{{"name", kName}, {"ssid", "home"}, {"bssType", "infrastructure"}}}}};
  return itf;
}

const std::string kOnHome = "connected on '" + kName + "' [" + kName + "]";

// The host's death: the calls it lets through, then every call throws
// before it reaches the service. A library that swallows the throw gets
// only failures from then on.
struct HostDied {};
int g_callsLeft = -1; // -1: the host lives
int g_callsMade = 0;

template <typename Fn, int Id> struct Mortal;
template <typename... A, int Id> struct Mortal<DWORD (*)(A...), Id> {
  static inline DWORD (*real)(A...) = nullptr;
  static DWORD Call(A... a) {
    if (g_callsLeft == 0)
      throw HostDied{};
    const DWORD result = real(a...);
    ++g_callsMade;
    if (g_callsLeft > 0)
      --g_callsLeft;
    return result;
  }
};

template <int Id, typename Fn> void Wrap(Fn &entry) {
  if (!entry)
    return;
  Mortal<Fn, Id>::real = entry;
  entry = &Mortal<Fn, Id>::Call;
}

// Every call that reads or changes the interface; the handle and the
// releases are the process's own business.
void MakeMortal(WlanFunctionTable &table) {
  Wrap<0>(table.WlanEnumInterfaces);
  Wrap<1>(table.WlanGetAvailableNetworkList);
  Wrap<2>(table.WlanQueryInterface);
  Wrap<3>(table.WlanDisconnect);
  Wrap<4>(table.WlanSetProfile);
  Wrap<5>(table.WlanConnect);
  Wrap<6>(table.WlanDeleteProfile);
}

struct StartingPoint {
  const char *name;
  WlanScenario scenario;
};

void PrintTo(const StartingPoint &point, std::ostream *out) { *out << point.name; }

class HostDeathTest : public WlanScenarioTest, public testing::WithParamInterface<StartingPoint> {
protected:
  // A start and its stop of one host, which dies after `calls` calls
  // (-1: it lives). Returns the calls made.
  int HostRuns(int calls) {
    g_callsLeft = calls;
    g_callsMade = 0;
    AdhocSession session;
    try {
      StartAfterProbe(session, Service(), false, kTestPacing);
      Sim().Settle();
      StopAdhoc(session, Service(), kTestPacing);
    } catch (const HostDied &) {
    }
    g_callsLeft = -1;
    return g_callsMade;
  }

  void ExpectTheUserIsHome(const std::string &when) {
    EXPECT_EQ(InterfaceSummary().at(0), kOnHome) << when;
    EXPECT_EQ(SavedName(), kName) << when;
  }
};

TEST_P(HostDeathTest, TheNextHostTakesTheUserHome) {
  Start(GetParam().scenario, "", std::nullopt, MakeMortal);
  const int calls = HostRuns(-1);
  Sim().Settle();
  ExpectTheUserIsHome("after an undisturbed start and stop");
  ASSERT_GE(calls, 8) << "the start and the stop make their calls";

  for (int diesAfter = 0; diesAfter < calls; ++diesAfter) {
    for (bool agentAnswers : {true, false}) {
      const std::string row = "the host dies after call " + std::to_string(diesAfter + 1) +
                              (agentAnswers ? "; the next one finds an agent"
                                            : "; the next one finds none");
      SCOPED_TRACE(row);
      Start(GetParam().scenario, "", std::nullopt, MakeMortal);
      HostRuns(diesAfter);
      Sim().Settle();

      Reopen();
      AdhocSession next;
      const DWORD started = StartAfterProbe(next, Service(), agentAnswers, kTestPacing);
      Sim().Settle();
      const DWORD stopped = StopAdhoc(next, Service(), kTestPacing);
      Sim().Settle();
      ExpectTheUserIsHome("after the next start (" + std::to_string(started) +
                          ") and stop (" + std::to_string(stopped) + ")");
      ExpectBlocksAccountedFor(Sim());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    From, HostDeathTest,
    testing::Values(
        StartingPoint{"ProfileUnknown", WlanScenario().ModelInterface(OnHome())},
        StartingPoint{"FormingTakesSomePolls",
                      WlanScenario().ModelInterface(OnHome()).ConnectPolls(3)}),
    [](const testing::TestParamInfo<StartingPoint> &row) { return std::string(row.param.name); });

} // namespace
} // namespace fenmark::test
