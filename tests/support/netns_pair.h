// Two network namespaces of the test's own, joined by veth pairs: the
// library's side, which the test process moves into, and an agent's side.
// Nothing that the test sends can reach this machine's own network: the
// namespaces have no route out, and every address lives inside them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scoped_descriptor.h"

namespace fenmark::test {

// Empty when namespace tests can run here; otherwise the reason they cannot,
// for GTEST_SKIP.
std::string NetnsUnavailableReason();

// One veth pair; its library end is listed by the adapter list, in the
// order of the links.
struct VethLink {
  std::vector<std::string> libraryAddresses; // "10.203.1.1/24"; none: no IPv4
  std::string libraryHardwareAddress;         // "00:1a:2b:3c:4d:5e"
  std::vector<std::string> agentAddresses;
  std::string agentHardwareAddress;
};

class NetnsPair {
public:
  // Creates both namespaces (each with its loopback up) and the links. Throws
  // std::runtime_error, after removing what it made, when a step fails.
  explicit NetnsPair(const std::vector<VethLink> &links);
  NetnsPair(const NetnsPair &) = delete;
  NetnsPair &operator=(const NetnsPair &) = delete;
  // Removes both namespaces, also when the test failed.
  ~NetnsPair();

  const std::string &LibraryNamespace() const { return libraryNamespace_; }
  const std::string &AgentNamespace() const { return agentNamespace_; }
  std::string LibraryLinkName(std::size_t link) const;
  std::string AgentLinkName(std::size_t link) const;

  // Moves the whole process into the library's side, with a private mount
  // namespace and a fresh /sys that shows the side's interfaces. Call on the
  // main thread before any other thread exists. Throws std::runtime_error.
  void EnterLibrarySide();

  // Runs work on a short-lived thread that has joined the agent's side;
  // sockets opened there stay there. Exceptions come back to the caller.
  void RunInAgentSide(const std::function<void()> &work) const;

  // Makes a library-side link look wireless to the adapter list: its
  // /sys/class/net entry gets a "wireless" directory, in the private mount
  // namespace that EnterLibrarySide made (the real entry is left alone).
  // Throws std::runtime_error.
  void PretendWireless(std::size_t link) const;

  // Whether the calling thread is in the library's side.
  bool InLibrarySide() const;

  // An open descriptor of the agent's side, for setns in a child process.
  int AgentNamespaceFd() const { return agentFd_.Get(); }

private:
  void Create(const std::vector<VethLink> &links);
  void Remove();

  std::string prefix_;
  std::string libraryNamespace_;
  std::string agentNamespace_;
  platform::ScopedDescriptor libraryFd_;
  platform::ScopedDescriptor agentFd_;
  bool created_ = false;
};

// Whether the calling thread is in the network namespace that the process
// started in (the machine's own network, as far as the test knows).
bool InInitialNetworkNamespace();

// Runs a command in the namespaces that the process started in, whichever it
// has entered since; returns its exit status, or -1.
int RunInInitialNamespaces(const std::vector<std::string> &argv);

} // namespace fenmark::test
