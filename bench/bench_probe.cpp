// The probe's receive path: parsing one reply, and counting replies under a
// flood beside a bare receive loop that only counts datagrams. The goal is
// for the prober to count at least 95% of what the bare loop receives per
// second.
//
// Counters: "bare_per_s" and "prober_per_s" are datagrams counted per second
// of flood; on loopback the sender usually sets that pace, and then both
// follow it ("*_counted" is the share of the flood counted). The receive
// path's own ceiling is "*_capacity_per_s": datagrams per second of the
// receiving thread's CPU time. "capacity_ratio" (prober / bare) is the
// figure to hold against the goal; "ratio" compares the wall-clock rates.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <ace/Thread_Manager.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "ace_session.h"
#include "bench_network.h"
#include "netns_listener.h"
#include "agent_prober.h"
#include "probe_datagram.h"
#include "received_datagram.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

void BM_ParseAgentReply(benchmark::State &state) {
  static const std::string replies[] = {
      "1,1,agent",
      "7,0 , x,y",
      "hello",
      "7" + std::string(508, ' ') + ",1,", // a full 512-byte buffer
  };
  const std::string &reply = replies[state.range(0)];
  for (auto _ : state) {
    AgentReply parsed = ParseAgentReply(reply.c_str());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetLabel(reply.size() > 20 ? "512 bytes" : reply);
}
BENCHMARK(BM_ParseAgentReply)->DenseRange(0, 3);

// What the receiving thread does with one reply once the receive is done:
// parse it, convert its free text and count it. The flood below measures the
// same work with the socket's; this part alone is steady on a busy machine.
void BM_HandleReceivedDatagram(benchmark::State &state) {
  static const std::string replies[] = {
      "1,0,flood",
      "1,1,caf\xC3\xA9 \xE2\x82\xAC",
      "1,0,a\xFF" "b",
      "7,0," + std::string(508, 'x'), // a full 512-byte buffer
  };
  const std::string &reply = replies[state.range(0)];
  const ACE_INET_Addr sender(static_cast<u_short>(40000), static_cast<ACE_UINT32>(INADDR_LOOPBACK));
  ReplyCounters counters;
  ReceiveBuffer datagram;
  reply.copy(datagram, reply.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(HandleReceivedDatagram(
        datagram, static_cast<ssize_t>(reply.size()), sender, OnAgentReply, &counters));
  }
  state.SetLabel(state.range(0) == 0   ? "1,0,flood"
                 : state.range(0) == 1 ? "non-ASCII"
                 : state.range(0) == 2 ? "invalid UTF-8"
                                       : "512 bytes");
}
BENCHMARK(BM_HandleReceivedDatagram)->DenseRange(0, 3);

// Datagrams per flood: bounded, and enough for about a second of sending.
constexpr int FLOOD_DATAGRAMS = 200000;
constexpr char FLOOD_REPLY[] = "1,0,flood";

class UdpSocket {
public:
  UdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0)
      throw std::runtime_error("socket");
  }
  UdpSocket(const UdpSocket &) = delete;
  UdpSocket &operator=(const UdpSocket &) = delete;
  ~UdpSocket() { close(fd_); }
  int fd() const { return fd_; }

private:
  int fd_;
};

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Sends the flood to a port on loopback as fast as the socket takes it.
void Flood(std::uint16_t port) {
  UdpSocket sender;
  const sockaddr_in target = Loopback(port);
  for (int i = 0; i < FLOOD_DATAGRAMS; ++i)
    sendto(sender.fd(), FLOOD_REPLY, sizeof FLOOD_REPLY - 1, 0,
           reinterpret_cast<const sockaddr *>(&target), sizeof target);
}

// Polls a counter once a millisecond until it has stayed the same for
// 100 ms (at most ten seconds); returns when it last changed.
template <typename Read> Clock::time_point LastChange(Read read) {
  auto value = read();
  Clock::time_point changed = Clock::now();
  const Clock::time_point giveUp = changed + 10s;
  while (Clock::now() - changed < 100ms && Clock::now() < giveUp) {
    std::this_thread::sleep_for(1ms);
    const auto now = read();
    if (now != value) {
      value = now;
      changed = Clock::now();
    }
  }
  return changed;
}

// The sender (with the kernel's delivery, which runs on the sending CPU for
// loopback) gets one CPU and the receiving thread the other, for both loops
// alike; a thread started from a pinned thread inherits its CPU.
void PinCallingThread(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu % std::max(1, static_cast<int>(std::thread::hardware_concurrency())), &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

class PinnedForFlood {
public:
  PinnedForFlood() {
    pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_);
    PinCallingThread(SENDING_CPU);
  }
  PinnedForFlood(const PinnedForFlood &) = delete;
  PinnedForFlood &operator=(const PinnedForFlood &) = delete;
  ~PinnedForFlood() { pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_); }

  static constexpr int SENDING_CPU = 0;
  static constexpr int RECEIVING_CPU = 1;

private:
  cpu_set_t saved_;
};

struct FloodResult {
  double counted = 0;
  double perSecond = 0;
  double perCpuSecond = 0;
};

FloodResult Rate(double counted, Clock::time_point start, Clock::time_point last,
                 double cpuSeconds) {
  const double seconds = std::chrono::duration<double>(last - start).count();
  return {counted, seconds > 0 ? counted / seconds : 0,
          cpuSeconds > 0 ? counted / cpuSeconds : 0};
}

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU clock of the prober's receiving thread: the one thread that the
// thread manager runs while a probe is open.
clockid_t ReceivingThreadClock() {
  ACE_thread_t threads[2];
  if (ACE_Thread_Manager::instance()->thread_all_list(threads, 2) != 1)
    throw std::runtime_error("cannot tell the receiving thread");
  clockid_t clock;
  if (pthread_getcpuclockid(threads[0], &clock) != 0)
    throw std::runtime_error("no CPU clock for the receiving thread");
  return clock;
}

// A receiving thread that does nothing but receive and count.
FloodResult MeasureBareLoop() {
  UdpSocket receiver;
  sockaddr_in local = Loopback(0);
  socklen_t length = sizeof local;
  bind(receiver.fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local);
  getsockname(receiver.fd(), reinterpret_cast<sockaddr *>(&local), &length);
  const timeval patience{0, 100000};
  setsockopt(receiver.fd(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);

  std::atomic<std::uint64_t> received{0};
  std::atomic<bool> done{false};
  double cpuSeconds = 0;
  std::thread loop([&] {
    PinCallingThread(PinnedForFlood::RECEIVING_CPU);
    const double cpuStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    char datagram[513];
    while (!done.load(std::memory_order_relaxed)) {
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      if (recvfrom(receiver.fd(), datagram, 512, 0, reinterpret_cast<sockaddr *>(&from),
                   &fromLength) >= 0)
        received.fetch_add(1, std::memory_order_relaxed);
    }
    cpuSeconds = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart;
  });
  const Clock::time_point start = Clock::now();
  Flood(ntohs(local.sin_port));
  const Clock::time_point last =
      LastChange([&] { return received.load(std::memory_order_relaxed); });
  done = true;
  loop.join();
  return Rate(static_cast<double>(received.load()), start, last, cpuSeconds);
}

// A whole probe, its replies flooding in over loopback to the port that the
// probe came from. The probe's steps as ProbeForAgents takes them, with the
// counters where the measure can watch them while the probe runs.
FloodResult MeasureProber() {
  fenmark::test::NetnsListener agent(fenmark::bench::FloodPair(), PROBE_PORT);
  ReplyCounters counters;
  std::thread probe([&] {
    PinCallingThread(PinnedForFlood::RECEIVING_CPU);
    const AceSession ace;
    Agent_Prober prober;
    prober.Open(&counters);
    WaitForRepliesToSettle(counters);
    prober.Close();
  });
  const auto probes = agent.Collect(50ms);
  if (probes.empty()) {
    probe.join();
    throw std::runtime_error("no probe arrived");
  }
  clockid_t receiving;
  try {
    receiving = ReceivingThreadClock();
  } catch (...) {
    probe.join();
    throw;
  }
  const double cpuStart = CpuSeconds(receiving);
  const Clock::time_point start = Clock::now();
  Flood(probes.front().sourcePort);
  const Clock::time_point last =
      LastChange([&] { return counters.wiredReplies.load(std::memory_order_relaxed); });
  // The thread waits for the close for a good half second more.
  const double cpuSeconds = CpuSeconds(receiving) - cpuStart;
  probe.join();
  return Rate(static_cast<double>(counters.Read().wiredReplies), start, last, cpuSeconds);
}

void BM_ReceivePathUnderFlood(benchmark::State &state) {
  if (!fenmark::bench::FloodUnavailableReason().empty()) {
    state.SkipWithError(fenmark::bench::FloodUnavailableReason().c_str());
    return;
  }
  for (auto _ : state) {
    try {
      PinnedForFlood pinned;
      const FloodResult bare = MeasureBareLoop();
      const FloodResult prober = MeasureProber();
      state.counters["bare_per_s"] = bare.perSecond;
      state.counters["prober_per_s"] = prober.perSecond;
      state.counters["ratio"] = bare.perSecond > 0 ? prober.perSecond / bare.perSecond : 0;
      state.counters["bare_capacity_per_s"] = bare.perCpuSecond;
      state.counters["prober_capacity_per_s"] = prober.perCpuSecond;
      state.counters["capacity_ratio"] =
          bare.perCpuSecond > 0 ? prober.perCpuSecond / bare.perCpuSecond : 0;
      state.counters["bare_counted"] = bare.counted / FLOOD_DATAGRAMS;
      state.counters["prober_counted"] = prober.counted / FLOOD_DATAGRAMS;
    } catch (const std::exception &error) {
      state.SkipWithError(error.what());
      return;
    }
  }
}
BENCHMARK(BM_ReceivePathUnderFlood)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
