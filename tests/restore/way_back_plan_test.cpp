// The way back's decisions as a table: the recorded interface as the way
// back finds it and the recorded name, in; what it will ask of the service,
// out. Whatever state the switch left the interface in, the plan leads to
// the recorded network, and never away from one the user chose since.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "way_back_plan.h"

namespace fenmark::test {
namespace {

const LPCWSTR kAdhoc = TEXT("qevadhoc");

InterfaceNow Now(WLAN_INTERFACE_STATE state, std::optional<std::u16string> profile) {
  InterfaceNow now;
  now.state = state;
  if (profile)
    now.profileName = WlanText(profile->begin(), profile->end());
  return now;
}

TEST(PlanWayBack, LeadsToTheRecordedNetworkFromEveryState) {
  constexpr auto kIdle = wlan_interface_state_disconnected;
  constexpr auto kFormed = wlan_interface_state_ad_hoc_network_formed;
  constexpr auto kConnected = wlan_interface_state_connected;
  constexpr auto kAssociating = wlan_interface_state_associating;
  constexpr auto kDisconnecting = wlan_interface_state_disconnecting;
  const struct {
    const char *what;
    InterfaceNow now;
    std::u16string recorded;
    bool leave, rejoin, await;
  } cases[] = {
      {"formed", Now(kFormed, u"qevadhoc"), u"home", true, true, true},
      {"connected on it, any case", Now(kConnected, u"QEVADHOC"), u"home", true, true, true},
      {"forming", Now(kAssociating, u"qevadhoc"), u"home", true, true, true},
      {"forming, the attempt not named", Now(kAssociating, std::nullopt), u"home", true, true,
       true},
      {"forming, the attempt named empty", Now(kAssociating, u""), u"home", true, true, true},
      {"leaving it", Now(kDisconnecting, u"qevadhoc"), u"home", true, true, true},
      {"dropped: idle", Now(kIdle, std::nullopt), u"home", false, true, true},
      {"idle, a stale name", Now(kIdle, u"qevadhoc"), u"home", false, true, true},
      {"back home already", Now(kConnected, u"home"), u"home", false, false, false},
      {"on its way home", Now(kAssociating, u"home"), u"home", false, false, true},
      {"home is matched exactly", Now(kConnected, u"HOME"), u"home", false, false, false},
      {"on a network chosen since", Now(kConnected, u"cafe"), u"home", false, false, false},
      {"joining a network chosen since", Now(kAssociating, u"cafe"), u"home", false, false,
       false},
      {"idle before, formed now", Now(kFormed, u"qevadhoc"), u"", true, false, false},
      {"idle before, forming now", Now(kAssociating, std::nullopt), u"", true, false, false},
      {"idle before and now", Now(kIdle, std::nullopt), u"", false, false, false},
      {"a name with spaces, quotes and more", Now(kFormed, u"qevadhoc"), u" \"Café\" ", true,
       true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const WayBackPlan plan = PlanWayBack(c.now, WlanText(c.recorded.begin(), c.recorded.end()),
                                         kAdhoc);
    EXPECT_EQ(plan.leaveAdhoc, c.leave);
    EXPECT_EQ(plan.rejoin, c.rejoin);
    EXPECT_EQ(plan.await, c.await);
  }
}

} // namespace
} // namespace fenmark::test
