// Whole probes against the reference agent on the other side of a veth
// link: what is counted, what is not, and how the probe ends.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include "ace_log_capture.h"
#include "probe_netns_fixture.h"

namespace fenmark::test {
namespace {

using namespace std::chrono_literals;
using AgentProbeTest = ProbeNetnsTest;

const char *const RECEIVE_FAILURE = "Unable to receive request from broadcast peer";

// Reads "7", spaces, ",1," as link flag 1 only when its last byte is seen:
// cut one byte short it is "...,1", a wired reply.
std::string ReplyOfLength(std::size_t length) {
  return "7" + std::string(length - 4, ' ') + ",1,";
}

TEST_F(AgentProbeTest, NoAgentCountsNothingAndLogsTheEndedReceive) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  AceLogCapture log;
  const int descriptorsBefore = OpenDescriptorCount();

  const ProbeOutcome outcome = RunProbe();

  // The receive that the close ends returns no datagram; counted as one, it
  // would be an empty (wired) reply.
  EXPECT_EQ(outcome.wired, 0u);
  EXPECT_EQ(outcome.wireless, 0u);
  EXPECT_FALSE(outcome.answered);
  EXPECT_GE(outcome.elapsed, 550ms) << "three polls, two sleeps of 300 ms";

  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  const CapturedLogRecord &record = records[0];
  EXPECT_EQ(record.priority, static_cast<unsigned long>(LM_ERROR));
  EXPECT_EQ(record.file, "Agent_Prober.cpp");
  EXPECT_GT(record.line, 0);
  ASSERT_NE(record.errnum, 0);
  EXPECT_EQ(record.text,
            std::string(RECEIVE_FAILURE) + ": " + std::strerror(record.errnum) + "\n");
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore) << "the socket is closed";
}

struct RepliesCase {
  const char *name;
  std::vector<std::string> replies;
  DWORD wired;
  DWORD wireless;
  // What the start goes by: whether any agent answered.
  bool answered;
};

void PrintTo(const RepliesCase &c, std::ostream *out) { *out << c.name; }

class AgentRepliesTest : public AgentProbeTest,
                         public testing::WithParamInterface<RepliesCase> {};

TEST_P(AgentRepliesTest, CountsByLinkFlag) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  std::vector<std::string> arguments{"--count", "1", "--seconds", "20"};
  for (const std::string &reply : GetParam().replies) {
    arguments.push_back("--reply");
    arguments.push_back(EscapeAll(reply));
  }
  ASSERT_NO_FATAL_FAILURE(StartAgent(arguments));
  AceLogCapture log;

  const ProbeOutcome outcome = RunProbe();

  EXPECT_EQ(outcome.wired, GetParam().wired);
  EXPECT_EQ(outcome.wireless, GetParam().wireless);
  EXPECT_EQ(outcome.answered, GetParam().answered);
  // The agent saw the probe as it was sent, from the library's address.
  const auto line = Agent().ReadLine(5s);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->rfind("probe from 10.203.1.1:", 0), 0u) << *line;
  const std::string text = " 0,0," + LocalHostName() + "," + KNOWN_MACHINE_ID;
  EXPECT_EQ(line->substr(line->size() - std::min(line->size(), text.size())), text) << *line;
  // However the replies went, the receiving thread ends exactly once.
  EXPECT_EQ(log.RecordsStartingWith(RECEIVE_FAILURE).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, AgentRepliesTest,
    testing::Values(
        RepliesCase{"Wireless", {"1,1,agent"}, 0, 1, true},
        RepliesCase{"FlagTwoCountsNowhere", {"1,2,x"}, 0, 0, false},
        RepliesCase{"EmptyAndPlainWordAreWired", {"", "hello"}, 2, 0, true},
        RepliesCase{"ExactlyFullBufferIsParsedWhole", {ReplyOfLength(512)}, 0, 1, true},
        // The over-long reply would count as wired if it were cut to fit;
        // the reply behind it shows that the thread went on receiving.
        RepliesCase{"OverlongIsDroppedAndReceivingGoesOn",
                    {ReplyOfLength(513), "1,1,agent"}, 0, 1, true},
        RepliesCase{"MuchTooLongIsDroppedToo", {std::string(1400, 'x'), ""}, 1, 0, true},
        // Only an over-long reply: nothing was read, so nobody answered.
        RepliesCase{"OnlyOverlongIsNoAnswer", {ReplyOfLength(513)}, 0, 0, false}),
    [](const testing::TestParamInfo<RepliesCase> &row) { return row.param.name; });

TEST_F(AgentProbeTest, SteadyStreamKeepsTheWaitGoing) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  // Eight replies over 1.75 s, each well before the third quiet poll.
  ASSERT_NO_FATAL_FAILURE(StartAgent({"--reply", "1,0,x", "--replies", "8", "--interval-ms",
                                      "250", "--count", "1", "--seconds", "20"}));

  const ProbeOutcome outcome = RunProbe();

  EXPECT_EQ(outcome.wired, 8u) << "the wait ended while replies were still coming";
  EXPECT_EQ(outcome.wireless, 0u);
  EXPECT_GE(outcome.elapsed, 2300ms) << "last reply at 1750 ms, then two sleeps at least";
}

// The threads of this process, other than the caller, that are blocked in
// recvfrom (the receiving thread).
std::vector<pid_t> ThreadsInRecvfrom() {
  std::vector<pid_t> threads;
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
    std::ifstream syscall(task.path() / "syscall");
    long number = -1;
    if (tid != self && (syscall >> number) && number == SYS_recvfrom)
      threads.push_back(tid);
  }
  return threads;
}

void IgnoreSignal(int) {}

// A host whose signal handler lacks SA_RESTART: the receive fails with
// EINTR, which must not end the receiving thread, or later replies are lost
// and the start switches although an agent answered.
TEST_F(AgentProbeTest, SignalsDoNotEndTheReceivingThread) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  ASSERT_NO_FATAL_FAILURE(StartAgent({"--reply", "1,1,x", "--replies", "4", "--interval-ms",
                                      "250", "--count", "1", "--seconds", "20"}));
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  action.sa_flags = 0; // no SA_RESTART
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  std::atomic<bool> probing{true};
  std::atomic<int> signalled{0};
  std::thread interrupter([&] {
    // Bounded: the probe ends within seconds.
    for (int round = 0; probing.load() && round < 1000; ++round) {
      for (pid_t tid : ThreadsInRecvfrom())
        if (::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR1) == 0)
          signalled.fetch_add(1);
      std::this_thread::sleep_for(20ms);
    }
  });
  const ProbeOutcome outcome = RunProbe();
  probing.store(false);
  interrupter.join();
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_GT(signalled.load(), 2) << "the receiving thread was interrupted while it waited";
  EXPECT_EQ(outcome.wireless, 4u);
  EXPECT_EQ(outcome.wired, 0u);
}

} // namespace
} // namespace fenmark::test
