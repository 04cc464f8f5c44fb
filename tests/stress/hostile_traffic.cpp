/*
 * Draws a repeatable stream of random datagrams from one seeded generator, and separately tallies
 * what the probe's counters should show. A size is picked first, then bytes to fill it. The views
 * handed out point into the object's own buffers, so finish with one before asking for the next.
 */
#include "hostile_traffic.h"

#include "agent_prober.h"
#include "probe_datagram.h"

namespace fenmark::test {

namespace {

constexpr std::size_t CAPACITY = Agent_Prober::RECEIVE_CAPACITY;

// What replies are made of, and what breaks them.
constexpr char REPLY_BYTES[] = "0123456789+-,, \t\r\n\v\f01ag\0\xC3\xA9\xFF\xED\xA0";
// Drops only the literal's closing zero; the one inside stays in the draw and can cut a reply
// short.
constexpr std::size_t REPLY_BYTE_COUNT = sizeof REPLY_BYTES - 1;

} // namespace

HostileTraffic::HostileTraffic(std::uint64_t seed) : random_(seed) {
  // Twice the largest size, so even a largest datagram can start at any offset from 0 to
  // LARGEST_DATAGRAM.
  pool_.resize(2 * LARGEST_DATAGRAM);
  std::uniform_int_distribution<int> byte(0, 255);
  for (char &c : pool_)
    c = static_cast<char>(byte(random_));
}

std::size_t HostileTraffic::PickSize() {
  // A quarter that fit, an eighth around the edge, the rest anywhere.
  const int kind = std::uniform_int_distribution<int>(0, 7)(random_);
  std::size_t low = 0;
  std::size_t high = LARGEST_DATAGRAM;
  if (kind < 2) {
    high = CAPACITY;
  } else if (kind == 2) {
    low = CAPACITY - 8;
    high = CAPACITY + 8;
  }
  return std::uniform_int_distribution<std::size_t>(low, high)(random_);
}

std::string_view HostileTraffic::PickBytes(std::size_t size) {
  // Count never parses over-long bytes, so a slice of the pool will do.
  if (size > CAPACITY) {
    const std::size_t offset =
        std::uniform_int_distribution<std::size_t>(0, pool_.size() - size)(random_);
    return std::string_view(pool_).substr(offset, size);
  }
  const bool replyLike = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
  std::uniform_int_distribution<std::size_t> replyByte(0, REPLY_BYTE_COUNT - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  fresh_.resize(size);
  for (char &c : fresh_)
    c = replyLike ? REPLY_BYTES[replyByte(random_)] : static_cast<char>(anyByte(random_));
  return fresh_;
}

std::string_view HostileTraffic::Next() { return PickBytes(PickSize()); }

void ExpectedCounts::Count(std::string_view datagram) {
  // Exactly CAPACITY bytes is still parsed; one more is over-long.
  if (datagram.size() > CAPACITY) {
    ++overlong;
    return;
  }
  // Read as the receiving thread reads it: up to the first zero byte.
  const std::string text(datagram);
  const DWORD linkFlag = ParseAgentReply(text.c_str()).linkFlag;
  if (linkFlag == 0)
    ++wired;
  else if (linkFlag == 1)
    ++wireless;
}

} // namespace fenmark::test
