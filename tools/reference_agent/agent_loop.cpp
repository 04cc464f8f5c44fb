/*
 * Runs a UDP responder on one thread: RunAgent binds a socket, then takes one probe at a time and
 * sends the configured replies to its source. A single deadline, fixed after the bind, limits both
 * the wait for a probe and the rounds of an answer. While Answer sleeps between rounds nothing is
 * received, so further probes wait in the socket's receive buffer. Each status line is flushed at
 * once, so a program reading the output through a pipe can follow along.
 */
#include "agent_loop.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "byte_escapes.h"

namespace fenmark::agent {

namespace {

using Clock = std::chrono::steady_clock;

// Sole owner of the descriptor. Copying is deleted because two owners would close the same number
// twice. A failed socket call may be stored too: a negative value is not closed.
class Socket {
public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket &) = delete;
  Socket &operator=(const Socket &) = delete;
  ~Socket() {
    if (fd_ >= 0)
      close(fd_);
  }
  int fd() const { return fd_; }

private:
  int fd_;
};

struct Probe {
  sockaddr_in source{};
  std::string bytes;
};

std::string AddressText(const sockaddr_in &address) {
  char text[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

bool BindSocket(const Socket &socket, const AgentOptions &options) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Network byte order: 10003 is 0x2713 and is stored as the bytes 0x27, 0x13. AddressText turns
  // it back for printing.
  local.sin_port = htons(options.port);
  if (inet_pton(AF_INET, options.bindAddress.c_str(), &local.sin_addr) != 1) {
    std::fprintf(stderr, "fenmark_agent: not an IPv4 address: %s\n",
                 options.bindAddress.c_str());
    return false;
  }
  if (bind(socket.fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
    std::fprintf(stderr, "fenmark_agent: bind %s: %s\n", AddressText(local).c_str(),
                 std::strerror(errno));
    return false;
  }
  std::printf("listening %s\n", AddressText(local).c_str());
  std::fflush(stdout);
  return true;
}

// A passed deadline becomes 0, because poll takes a negative timeout as a wait without end. With
// 0, poll still reports a probe that has already arrived.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// False once the deadline has passed without a probe.
bool ReceiveProbe(const Socket &socket, Clock::time_point deadline, Probe &probe) {
  pollfd waiting{socket.fd(), POLLIN, 0};
  if (poll(&waiting, 1, MillisecondsUntil(deadline)) <= 0)
    return false;
  // Larger than the biggest UDP payload over IPv4, 65507 bytes, so no probe is cut short. An empty
  // datagram gives received 0 and counts as a probe.
  char buffer[65536];
  socklen_t sourceLength = sizeof probe.source;
  const ssize_t received =
      recvfrom(socket.fd(), buffer, sizeof buffer, 0,
               reinterpret_cast<sockaddr *>(&probe.source), &sourceLength);
  if (received < 0)
    return false;
  probe.bytes.assign(buffer, static_cast<std::size_t>(received));
  return true;
}

// Two rounds of three replies send six datagrams with one pause, as the sleep comes before each
// round but the first. The deadline is checked after the sleep and once per round, so a round that
// has begun sends all its replies.
void Answer(const Socket &socket, const AgentOptions &options, const Probe &probe,
            Clock::time_point deadline) {
  for (unsigned round = 0; round < options.rounds; ++round) {
    if (round > 0)
      std::this_thread::sleep_for(options.roundInterval);
    if (Clock::now() >= deadline)
      return;
    for (const std::string &reply : options.replies) {
      // A failed send is reported and the next reply is still tried.
      if (sendto(socket.fd(), reply.data(), reply.size(), 0,
                 reinterpret_cast<const sockaddr *>(&probe.source),
                 sizeof probe.source) < 0)
        std::fprintf(stderr, "fenmark_agent: reply to %s: %s\n",
                     AddressText(probe.source).c_str(), std::strerror(errno));
    }
  }
}

} // namespace

int RunAgent(const AgentOptions &options) {
  Socket socket(::socket(AF_INET, SOCK_DGRAM, 0));
  if (socket.fd() < 0) {
    std::fprintf(stderr, "fenmark_agent: socket: %s\n", std::strerror(errno));
    return 1;
  }
  if (!BindSocket(socket, options))
    return 1;

  const Clock::time_point deadline = Clock::now() + options.lifetime;
  unsigned answered = 0;
  Probe probe;
  while (options.probeLimit == 0 || answered < options.probeLimit) {
    if (!ReceiveProbe(socket, deadline, probe))
      break;
    std::printf("probe from %s %s\n", AddressText(probe.source).c_str(),
                EscapeBytes(probe.bytes).c_str());
    std::fflush(stdout);
    Answer(socket, options, probe, deadline);
    // Counts probes received, even if there were no replies to send, so a listening agent also
    // reaches its probeLimit.
    ++answered;
  }
  std::printf("stopped after %u probes\n", answered);
  std::fflush(stdout);
  return 0;
}

} // namespace fenmark::agent
