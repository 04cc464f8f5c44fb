// Whole probes inside a NetnsPair: the test process is the library's side,
// agents and listeners live on the other side of the veth links.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "netns_child.h"
#include "netns_pair.h"
#include "win32.h"

namespace fenmark::test {

// The machine id of the hardware address 00-1A-2B-3C-4D-5E.
inline constexpr const char *KNOWN_MACHINE_ID = "000094043000077026000060";

// Library side 10.203.1.1/24 with hardware address 00-1A-2B-3C-4D-5E, agent
// side 10.203.1.2/24.
VethLink OneAddressLink();

class ProbeNetnsTest : public testing::Test {
protected:
  // Skips, saying why, where namespaces cannot be made.
  void SetUp() override;

  // Makes the namespaces and moves the process into the library's side.
  // Fails fatally: call through ASSERT_NO_FATAL_FAILURE.
  void EnterLibrarySide(const std::vector<VethLink> &links);

  NetnsPair &Pair() { return *pair_; }

  // Starts the reference agent on the agent's side and waits until it
  // listens. Fails fatally: call through ASSERT_NO_FATAL_FAILURE.
  void StartAgent(const std::vector<std::string> &arguments);
  NetnsChild &Agent() { return *agent_; }

private:
  std::unique_ptr<NetnsPair> pair_;
  std::unique_ptr<NetnsChild> agent_;
};

struct ProbeOutcome {
  DWORD wired = 0;
  DWORD wireless = 0;
  bool answered = false;
  std::chrono::milliseconds elapsed{0};
};

// Runs ProbeForAgents once, refusing (with a test failure) when the calling
// thread is still in the namespace that the process started in.
ProbeOutcome RunProbe();

// Every byte as \xHH, for the agent's --reply.
std::string EscapeAll(const std::string &bytes);

std::string LocalHostName();

// Descriptors the process has open, to see that a probe leaves none behind.
int OpenDescriptorCount();

} // namespace fenmark::test
