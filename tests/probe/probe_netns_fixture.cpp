/*
 * Builds the two-sided network a probe test runs in, puts an agent on the far side, and times one
 * probe. EnterLibrarySide has to run first, because it creates the pair that StartAgent takes its
 * namespace from. RunProbe can then be called with or without an agent. The remaining functions
 * supply what tests compare against: the host name, escaped reply bytes and a descriptor count.
 */
#include "probe_netns_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

#include "agent_prober.h"

namespace fenmark::test {

VethLink OneAddressLink() {
  return {{"10.203.1.1/24"}, "00:1a:2b:3c:4d:5e", {"10.203.1.2/24"}, "00:1a:2b:3c:4d:5f"};
}

void ProbeNetnsTest::SetUp() {
  const std::string why = NetnsUnavailableReason();
  if (!why.empty())
    GTEST_SKIP() << why;
}

void ProbeNetnsTest::EnterLibrarySide(const std::vector<VethLink> &links) {
  try {
    pair_ = std::make_unique<NetnsPair>(links);
    pair_->EnterLibrarySide();
  } catch (const std::exception &error) {
    FAIL() << "cannot set up the namespaces: " << error.what();
  }
  // Confirms the move took effect; probes broadcast, so a test must not continue on the machine's
  // own network.
  ASSERT_FALSE(InInitialNetworkNamespace());
}

void ProbeNetnsTest::StartAgent(const std::vector<std::string> &arguments) {
  const std::string path = FENMARK_AGENT_PATH;
  if (path.empty())
    FAIL() << "the reference agent is not built (FENMARK_BUILD_TOOLS is off)";
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  try {
    agent_ = std::make_unique<NetnsChild>(pair_->AgentNamespaceFd(), argv);
  } catch (const std::exception &error) {
    FAIL() << "cannot start the agent: " << error.what();
  }
  ASSERT_TRUE(agent_->WaitForLine("listening", std::chrono::seconds(10)))
      << "the agent did not start listening";
}

ProbeOutcome RunProbe() {
  // Returns zero counts along with the failure, so the caller's own expectations still run.
  if (InInitialNetworkNamespace()) {
    ADD_FAILURE() << "refusing to probe from the machine's own network";
    return {};
  }
  const auto start = std::chrono::steady_clock::now();
  const ProbeAnswer answer = ProbeForAgents();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return {answer.wiredReplies, answer.wirelessReplies, answer.AgentAnswered(),
          std::chrono::duration_cast<std::chrono::milliseconds>(elapsed)};
}

std::string EscapeAll(const std::string &bytes) {
  std::string escaped;
  for (char c : bytes) {
    char hex[5];
    // The cast keeps bytes from 0x80 up at two digits: a signed char 0xE9 would widen to ffffffe9
    // and be cut by the five-byte buffer.
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
    escaped += hex;
  }
  return escaped;
}

std::string LocalHostName() {
  // One byte more than gethostname is told about, so even a cut name ends in a null.
  char name[257] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

int OpenDescriptorCount() {
  DIR *directory = opendir("/proc/self/fd");
  if (!directory)
    return -1;
  int count = 0;
  while (const dirent *entry = readdir(directory))
    if (entry->d_name[0] != '.')
      ++count;
  closedir(directory);
  return count - 1; // the directory's own descriptor
}

} // namespace fenmark::test
