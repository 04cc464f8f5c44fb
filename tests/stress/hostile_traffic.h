// A fixed sequence of hostile datagrams, and what the reply rules make of
// them: sizes from 0 to the largest datagram that UDP over IPv4 carries,
// weighted towards the receive buffer's edge, with bytes that are either
// wholly random or drawn from what a reply is made of (digits, signs,
// separators, zero bytes, broken UTF-8), so that every link flag turns up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "win32.h"

namespace fenmark::test {

class HostileTraffic {
public:
  static constexpr std::size_t LARGEST_DATAGRAM = 65507;

  explicit HostileTraffic(std::uint64_t seed);

  // The next datagram; valid until the next call.
  std::string_view Next();

private:
  std::size_t PickSize();
  std::string_view PickBytes(std::size_t size);

  std::mt19937_64 random_;
  // Random bytes that datagrams too long to be read are cut from: their
  // contents never matter, and making each afresh would cost more than
  // sending it.
  std::string pool_;
  std::string fresh_;
};

// The replies that a run of datagrams adds to a context's counters.
struct ExpectedCounts {
  DWORD wired = 0;
  DWORD wireless = 0;
  std::size_t overlong = 0;

  void Count(std::string_view datagram);
};

} // namespace fenmark::test
