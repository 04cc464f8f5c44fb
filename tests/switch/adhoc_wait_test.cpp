// What the start makes of the driver's answer and of each reading of the
// interface after the ad hoc request, as tables: no service, no clock.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "adhoc_capability.h"
#include "adhoc_wait.h"

namespace {

// Three tables pin decisions that depend on nothing but their arguments: whether the driver's
// pairs can carry the ad hoc profile, which FormingState one reading amounts to, and whether the
// wait then goes on or ends. The last two form a chain: JudgeForming turns a result and a
// connection into a state, and NextAfterReading turns a state, with the elapsed time and the
// progress so far, into a final code or nullopt. Each row brings its own times and progress, so no
// row depends on another.
const LPCWSTR kAdhoc = TEXT("qevadhoc");

TEST(CanCarryAdhocProfile, NeedsOpenAuthenticationWithAFortyBitOrAnyLengthWepKey) {
  const struct {
    const char *what;
    WlanAuthCipherPairs pairs;
    bool can;
  } cases[] = {
      {"no pairs", {}, false},
      {"open WEP40", {{DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP40}}, true},
      {"open WEP", {{DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP}}, true},
      {"open WEP104 only", {{DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP104}}, false},
      {"open without a cipher", {{DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_NONE}}, false},
      {"shared-key WEP40", {{DOT11_AUTH_ALGO_80211_SHARED_KEY, DOT11_CIPHER_ALGO_WEP40}}, false},
      {"WPA2-PSK only", {{DOT11_AUTH_ALGO_RSNA_PSK, DOT11_CIPHER_ALGO_CCMP}}, false},
      {"the right pair last",
       {{DOT11_AUTH_ALGO_RSNA_PSK, DOT11_CIPHER_ALGO_CCMP},
        {DOT11_AUTH_ALGO_80211_OPEN, DOT11_CIPHER_ALGO_WEP40}},
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CanCarryAdhocProfile(c.pairs), c.can);
    // After a successful query, refusal is the exact opposite of the capability, so an empty list
    // of pairs counts as a refusal too.
    EXPECT_EQ(DriverRefusesAdhoc(ERROR_SUCCESS, c.pairs), !c.can);
    // The same pairs go in with an error code, so the code alone has to decide: "WPA2-PSK only" is
    // refused after a success but not here.
    EXPECT_FALSE(DriverRefusesAdhoc(ERROR_ACCESS_DENIED, c.pairs)) << "a failed query is no answer";
  }
}

WlanConnection On(WLAN_INTERFACE_STATE state, std::optional<std::u16string> profile) {
  WlanConnection connection;
  connection.state = state;
  // Tests whether a name was given, not whether it has any characters: u"" is assigned as an empty
  // name, while nullopt keeps the default of a fresh WlanConnection. The table has rows for both.
  if (profile)
    connection.profileName = WlanText(profile->begin(), profile->end());
  return connection;
}

TEST(JudgeForming, ReadsOneReadingOfTheInterface) {
  const struct {
    const char *what;
    // A failing result outweighs the connection, which those rows leave at its default.
    // ERROR_INVALID_STATE still says something, that the interface is on no network, whereas 1062
    // leaves the state Unknown.
    DWORD result;
    WlanConnection connection;
    FormingState state;
  } cases[] = {
      {"formed", 0, On(wlan_interface_state_ad_hoc_network_formed, u"qevadhoc"),
       FormingState::Formed},
      {"connected, any case", 0, On(wlan_interface_state_connected, u"QevAdhoc"),
       FormingState::Formed},
      {"associating on it", 0, On(wlan_interface_state_associating, u"qevadhoc"),
       FormingState::UnderWay},
      {"authenticating, no name", 0, On(wlan_interface_state_authenticating, std::nullopt),
       FormingState::UnderWay},
      {"associating, an empty name", 0, On(wlan_interface_state_associating, u""),
       FormingState::UnderWay},
      {"connected, an empty name", 0, On(wlan_interface_state_connected, u""),
       FormingState::NotOnIt},
      {"connected elsewhere", 0, On(wlan_interface_state_connected, u"home"),
       FormingState::NotOnIt},
      {"associating elsewhere", 0, On(wlan_interface_state_associating, u"home"),
       FormingState::NotOnIt},
      {"still leaving the displaced network", 0, On(wlan_interface_state_disconnecting, u"home"),
       FormingState::Clearing},
      {"disconnected", 0, On(wlan_interface_state_disconnected, std::nullopt),
       FormingState::NotOnIt},
      {"on no network (5023)", ERROR_INVALID_STATE, {}, FormingState::NotOnIt},
      {"reading failed", 1062, {}, FormingState::Unknown},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The name is matched without regard to case, so a reading of "QevAdhoc" counts as kAdhoc. An
    // empty name passes as under way while associating, but not once connected.
    EXPECT_EQ(JudgeForming(c.result, c.connection, kAdhoc), c.state);
  }
}

TEST(NextAfterReading, WaitsThroughTheGraceAndTheAttemptThenSettles) {
  // Both limits are inclusive: an unseen attempt that is idle at exactly 2000 has used up its
  // grace, and one under way at exactly 30000 times out. Formed is judged before the timeout, so
  // at 30000 it still succeeds.
  const WaitBounds bounds{.pollMilliseconds = 100,
                          .timeoutMilliseconds = 30000,
                          .graceMilliseconds = 2000};
  const struct {
    const char *what;
    FormingState state;
    // Once the attempt has been seen, an idle reading means that it failed, and the grace no
    // longer applies: idle at 300 ends the wait here, while idle at 10 with nothing seen goes on.
    bool seenBefore;
    ULONGLONG elapsed;
    // nullopt means keep polling. Success is a value of its own that ends the wait, so zero could
    // not stand for "not yet".
    std::optional<DWORD> next;
    bool seenAfter;
    // The elapsed time at which the interface was last seen leaving the other network; the grace
    // counts from there. With 4000, idle at 5000 is 1000 into the grace and waits, while idle at
    // 6000 is 2000 into it and ends.
    ULONGLONG clearingBefore = 0;
  } cases[] = {
      {"formed at once", FormingState::Formed, false, 0, ERROR_SUCCESS, false},
      {"idle just after the request", FormingState::NotOnIt, false, 10, std::nullopt, false},
      {"idle after the grace", FormingState::NotOnIt, false, 2000, FENMARK_ADHOC_NOT_FORMED,
       false},
      {"idle once the attempt was seen", FormingState::NotOnIt, true, 300,
       FENMARK_ADHOC_NOT_FORMED, true},
      {"under way", FormingState::UnderWay, false, 500, std::nullopt, true},
      {"a failed reading", FormingState::Unknown, true, 500, std::nullopt, true},
      {"under way at the bound", FormingState::UnderWay, true, 30000, FENMARK_TIMEOUT, true},
      {"failed readings to the bound", FormingState::Unknown, false, 30001, FENMARK_TIMEOUT,
       false},
      {"formed at the bound", FormingState::Formed, true, 30000, ERROR_SUCCESS, true},
      // A service that queues the request behind the network being left
      // reports the interface idle for a moment after that.
      {"still leaving the other network", FormingState::Clearing, false, 4000, std::nullopt,
       false},
      {"idle just after leaving it", FormingState::NotOnIt, false, 5000, std::nullopt, false, 4000},
      {"idle long after leaving it", FormingState::NotOnIt, false, 6000,
       FENMARK_ADHOC_NOT_FORMED, false, 4000},
      {"leaving it up to the bound", FormingState::Clearing, false, 30000, FENMARK_TIMEOUT, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WaitProgress progress{c.seenBefore, c.elapsed, c.clearingBefore};
    EXPECT_EQ(NextAfterReading(c.state, progress, bounds), c.next);
    // The call also updates the progress it is given: UnderWay sets the flag, and a failed reading
    // leaves it as it was.
    EXPECT_EQ(progress.attemptSeen, c.seenAfter);
  }
}

} // namespace
