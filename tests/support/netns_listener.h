// A UDP socket opened in the agent's side of a NetnsPair, to see exactly
// which datagrams arrive there and where they were sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "netns_pair.h"
#include "scoped_descriptor.h"

namespace fenmark::test {

struct CapturedDatagram {
  std::string bytes;
  std::string source;      // dotted quad
  std::uint16_t sourcePort = 0;
  std::string destination; // dotted quad, as the datagram's header had it
};

class NetnsListener {
public:
  // Binds the wildcard address and port, where broadcasts arrive too.
  // Throws std::runtime_error.
  NetnsListener(const NetnsPair &pair, std::uint16_t port);
  NetnsListener(const NetnsListener &) = delete;
  NetnsListener &operator=(const NetnsListener &) = delete;

  // Every datagram that arrives until none has come for the quiet time.
  std::vector<CapturedDatagram> Collect(std::chrono::milliseconds quiet);

private:
  platform::ScopedDescriptor socket_;
};

} // namespace fenmark::test
