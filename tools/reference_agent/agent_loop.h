// The agent's work: receive probes, print them, answer each one.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace fenmark::agent {

struct AgentOptions {
  std::string bindAddress = "0.0.0.0";
  std::uint16_t port = 10003;
  // Sent in this order to the probe's source address and port, once per
  // round; empty: the agent only listens.
  std::vector<std::string> replies;
  unsigned rounds = 1;
  std::chrono::milliseconds roundInterval{0};
  std::chrono::seconds lifetime{10};
  unsigned probeLimit = 0; // 0: no limit but the lifetime
};

// Serves until the lifetime or the probe limit is reached. Returns the
// process's exit status.
int RunAgent(const AgentOptions &options);

} // namespace fenmark::agent
