// When the wait for replies ends, counted in polls rather than measured in
// time: this executable provides its own Sleep, which the linker takes in
// place of the stand-in's, and every Sleep moves the counters to what the
// scenario says the next poll finds.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "agent_prober.h"

namespace {

struct Scenario {
  ReplyCounters *counters = nullptr;
  // Counters (wired, wireless) as each poll finds them; the last values
  // stay once the list is used up.
  std::vector<std::pair<DWORD, DWORD>> polls;
  int sleeps = 0;
  std::vector<DWORD> pauses;
};

Scenario *current = nullptr;

void ShowPoll(Scenario &scenario, std::size_t poll) {
  if (scenario.polls.empty())
    return;
  const auto &[wired, wireless] = scenario.polls[std::min(poll, scenario.polls.size() - 1)];
  scenario.counters->wiredReplies.store(wired, std::memory_order_relaxed);
  scenario.counters->wirelessReplies.store(wireless, std::memory_order_relaxed);
}

// Sleeps taken before the wait returned, or -1 when it did not return within
// a hundred polls.
int SleepsUntilSettled(const std::vector<std::pair<DWORD, DWORD>> &polls,
                       std::vector<DWORD> *pauses = nullptr) {
  ReplyCounters counters;
  Scenario scenario{&counters, polls, 0, {}};
  ShowPoll(scenario, 0);
  current = &scenario;
  int sleeps = -1;
  try {
    WaitForRepliesToSettle(counters);
    sleeps = scenario.sleeps;
  } catch (int) {
  }
  current = nullptr;
  if (pauses)
    *pauses = scenario.pauses;
  return sleeps;
}

} // namespace

VOID WINAPI Sleep(DWORD dwMilliseconds) {
  Scenario &scenario = *current;
  scenario.pauses.push_back(dwMilliseconds);
  if (++scenario.sleeps > 100)
    throw 0;
  ShowPoll(scenario, static_cast<std::size_t>(scenario.sleeps));
}

namespace {

TEST(WaitForRepliesToSettle, ReturnsAtTheThirdPollInARowWithoutChange) {
  struct Case {
    const char *what;
    std::vector<std::pair<DWORD, DWORD>> polls;
    int sleeps;
  } cases[] = {
      {"no reply at all", {{0, 0}}, 2},
      {"replies before the first poll", {{1, 0}}, 3},
      {"a wireless reply before the first poll", {{0, 1}}, 3},
      {"a change at the second poll", {{0, 0}, {0, 1}}, 4},
      {"a change just in time at the third poll", {{0, 0}, {0, 0}, {1, 0}}, 5},
      {"a change one poll too late", {{0, 0}, {0, 0}, {0, 0}, {1, 0}}, 2},
      {"a steady stream", {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}, 7},
      {"a stream with a gap of two polls",
       {{1, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {3, 0}}, 9},
      {"one counter up as the other", {{1, 0}, {1, 1}, {2, 1}}, 5},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SleepsUntilSettled(c.polls), c.sleeps) << c.what;
}

// A peer that keeps answering (any host that saw the broadcast can) must
// not hold the start: the wait ends at the poll after the 33rd sleep, under
// 10 s from the first poll, and no later.
TEST(WaitForRepliesToSettle, EndsWithinTenSecondsHoweverRepliesKeepComing) {
  std::vector<std::pair<DWORD, DWORD>> endless;
  for (DWORD i = 0; i < 100; ++i)
    endless.push_back({i, 0});
  std::vector<DWORD> pauses;
  EXPECT_EQ(SleepsUntilSettled(endless, &pauses), 33);
  DWORD total = 0;
  for (DWORD pause : pauses)
    total += pause;
  EXPECT_LE(total, 10000u);
  // A stream that stops in time still settles as usual.
  std::vector<std::pair<DWORD, DWORD>> longStream(endless.begin(), endless.begin() + 30);
  EXPECT_EQ(SleepsUntilSettled(longStream), 32);
}

TEST(WaitForRepliesToSettle, PollsEvery300Milliseconds) {
  std::vector<DWORD> pauses;
  SleepsUntilSettled({{1, 0}, {2, 0}}, &pauses);
  EXPECT_EQ(pauses, (std::vector<DWORD>{300, 300, 300, 300}));
}

} // namespace
