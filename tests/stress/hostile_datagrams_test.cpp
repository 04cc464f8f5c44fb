// A running probe under a barrage: 100,000 datagrams of random bytes and
// random sizes, up to the largest that UDP carries, interleaved with good
// replies. The counters must come out exactly as the reply rules say, the
// receiving thread must take every datagram in stride, and the probe must
// end as it always does.
//
// Exactness: UDP may drop a datagram when the receiving socket's buffer is
// full, and that socket is the library's own, with the system's default
// size. So the sender never gets far ahead of the receiving thread: after
// each small batch (at most 64 KiB, or one larger datagram alone) it sends a
// good reply and waits until the probe's counters show everything sent so
// far. The socket reads in order, so once the good reply is counted every
// datagram before it has been taken, and a datagram that was lost anyway
// would leave the counters short for good: the test then fails, saying how
// many the socket dropped, rather than guess.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ace_log_capture.h"
#include "hostile_traffic.h"
#include "agent_prober.h"
#include "probe_datagram.h"
#include "probe_netns_fixture.h"
#include "scoped_descriptor.h"

namespace fenmark::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t SEED = 0x5EED0008;
constexpr int HOSTILE_DATAGRAMS = 100000;
constexpr std::size_t BATCH_BYTES = 64 * 1024;
constexpr int BATCH_DATAGRAMS = 16;
// Far longer than the receiving thread ever needs for one batch.
constexpr auto CATCH_UP_LIMIT = 10s;

const char *const RECEIVE_FAILURE = "Unable to receive request from broadcast peer";

// Datagrams that the UDP socket bound to a local port has dropped, from the
// system's table of the namespace that the process is in; -1 when not found.
long SocketDrops(std::uint16_t localPort) {
  std::ifstream table("/proc/self/net/udp");
  std::string line;
  std::getline(table, line); // the column names
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot;
    std::string local;
    fields >> slot >> local;
    const std::size_t colon = local.find(':');
    if (colon == std::string::npos ||
        std::stoul(local.substr(colon + 1), nullptr, 16) != localPort)
      continue;
    std::string field;
    std::vector<std::string> rest;
    while (fields >> field)
      rest.push_back(field);
    return rest.empty() ? -1 : std::stol(rest.back());
  }
  return -1;
}

// The agent's side of the barrage: waits for the probe, then sends to the
// address and port that it came from. Its own accounting is what the
// counters are held against.
class HostileSender {
public:
  HostileSender(int socket, const ReplyCounters &counters)
      : socket_(socket), counters_(counters), thread_([this] { Run(); }) {}
  HostileSender(const HostileSender &) = delete;
  HostileSender &operator=(const HostileSender &) = delete;
  ~HostileSender() { Join(); }

  void Join() {
    if (thread_.joinable())
      thread_.join();
  }

  // Empty when everything was sent and counted as planned.
  const std::string &Failure() const { return failure_; }
  const ExpectedCounts &Expected() const { return expected_; }
  int HostileSent() const { return hostileSent_; }
  int GoodSent() const { return goodSent_; }

private:
  void Run() {
    if (!AwaitProbe())
      return;
    HostileTraffic traffic(SEED);
    while (hostileSent_ < HOSTILE_DATAGRAMS && failure_.empty())
      SendBatch(traffic);
    // The last word is a good reply: the thread is still there to count it.
    if (failure_.empty())
      SendGoodAndCatchUp();
  }

  bool AwaitProbe() {
    pollfd readable{socket_, POLLIN, 0};
    char probe[PROBE_TEXT_SIZE];
    socklen_t length = sizeof prober_;
    if (poll(&readable, 1, 10000) != 1 ||
        recvfrom(socket_, probe, sizeof probe, 0, reinterpret_cast<sockaddr *>(&prober_),
                 &length) < 0) {
      failure_ = "no probe arrived";
      return false;
    }
    return true;
  }

  void SendBatch(HostileTraffic &traffic) {
    std::size_t bytes = 0;
    for (int i = 0; i < BATCH_DATAGRAMS && hostileSent_ < HOSTILE_DATAGRAMS; ++i) {
      if (!pending_)
        pending_ = traffic.Next();
      if (bytes > 0 && bytes + pending_->size() > BATCH_BYTES)
        break;
      if (!Send(*pending_))
        return;
      expected_.Count(*pending_);
      bytes += pending_->size();
      ++hostileSent_;
      pending_.reset();
    }
    SendGoodAndCatchUp();
  }

  void SendGoodAndCatchUp() {
    // Alternately wired and wireless, so that both counters move.
    const std::string_view good = goodSent_ % 2 ? "1,0,good" : "1,1,good";
    if (!Send(good))
      return;
    expected_.Count(good);
    ++goodSent_;
    AwaitCounters();
  }

  bool Send(std::string_view datagram) {
    const ssize_t sent = sendto(socket_, datagram.data(), datagram.size(), 0,
                                reinterpret_cast<const sockaddr *>(&prober_), sizeof prober_);
    if (sent == static_cast<ssize_t>(datagram.size()))
      return true;
    failure_ = "datagram " + std::to_string(hostileSent_) + " of " +
               std::to_string(datagram.size()) + " bytes was not sent";
    return false;
  }

  void AwaitCounters() {
    const Clock::time_point giveUp = Clock::now() + CATCH_UP_LIMIT;
    while (!CountersCaughtUp()) {
      if (Clock::now() > giveUp) {
        failure_ = "the counters stopped short after " + std::to_string(hostileSent_) +
                   " hostile datagrams: wired " + std::to_string(counters_.wiredReplies.load()) +
                   " of " + std::to_string(expected_.wired) + ", wireless " +
                   std::to_string(counters_.wirelessReplies.load()) + " of " +
                   std::to_string(expected_.wireless) + "; the prober's socket dropped " +
                   std::to_string(SocketDrops(ntohs(prober_.sin_port)));
        return;
      }
      std::this_thread::sleep_for(20us);
    }
  }

  bool CountersCaughtUp() const {
    const ProbeAnswer now = counters_.Read();
    return now.wiredReplies == expected_.wired && now.wirelessReplies == expected_.wireless;
  }

  int socket_;
  const ReplyCounters &counters_;
  sockaddr_in prober_{};
  // Made but not yet sent, as it did not fit the last batch; the traffic
  // makes the next one only once this is gone.
  std::optional<std::string_view> pending_;
  ExpectedCounts expected_;
  int hostileSent_ = 0;
  int goodSent_ = 0;
  std::string failure_;
  std::thread thread_;
};

using HostileDatagramsTest = ProbeNetnsTest;

// The agent's side of the link, listening where probes go.
platform::ScopedDescriptor OpenAgentSocket(const NetnsPair &pair) {
  platform::ScopedDescriptor fd;
  pair.RunInAgentSide([&] {
    fd.Reset(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(PROBE_PORT);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd && bind(fd.Get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
      fd.Reset();
  });
  return fd;
}

TEST_F(HostileDatagramsTest, CountsExactlyWhatTheRulesCountAndEndsAsUsual) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  const platform::ScopedDescriptor agent = OpenAgentSocket(Pair());
  ASSERT_GE(agent.Get(), 0) << "cannot listen on the agent's side";
  ASSERT_FALSE(InInitialNetworkNamespace()) << "refusing to probe from the machine's own network";
  AceLogCapture log;
  const int descriptorsBefore = OpenDescriptorCount();

  // The prober runs for as long as the barrage lasts: the start's wait for
  // replies ends after at most 10 s, which says nothing of how the receive
  // copes, so the test holds the probe open itself and then closes it.
  ReplyCounters counters;
  HostileSender sender(agent.Get(), counters);
  {
    Agent_Prober prober;
    prober.Open(&counters);
    sender.Join();
    prober.Close();
  }

  ASSERT_EQ(sender.Failure(), "");
  EXPECT_EQ(sender.HostileSent(), HOSTILE_DATAGRAMS);
  const ProbeAnswer answer = counters.Read();
  EXPECT_EQ(answer.wiredReplies, sender.Expected().wired);
  EXPECT_EQ(answer.wirelessReplies, sender.Expected().wireless);
  // The barrage reached both sides of the buffer's edge in numbers.
  EXPECT_GT(sender.Expected().overlong, 10000u);
  EXPECT_GT(sender.Expected().wired + sender.Expected().wireless,
            static_cast<DWORD>(sender.GoodSent() + 10000));
  // The receiving thread ended once, through the close, and nothing of the
  // probe is left open.
  EXPECT_EQ(log.RecordsStartingWith(RECEIVE_FAILURE).size(), 1u);
  EXPECT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
  std::cout << "hostile datagrams: " << sender.HostileSent() << " ("
            << sender.Expected().overlong << " over-long), good replies: " << sender.GoodSent()
            << ", counted wired " << answer.wiredReplies << ", wireless "
            << answer.wirelessReplies << "\n";
}

} // namespace
} // namespace fenmark::test
