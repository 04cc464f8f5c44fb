#include "netns_pair.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace fenmark::test {

namespace {

// Every namespace that these helpers make is named with this prefix and the
// pid of the process that made it, so that leftovers of a crashed run can be
// told from namespaces that are in use.
constexpr const char *NAME_PREFIX = "fmprobe-";

struct NamespaceId {
  dev_t device = 0;
  ino_t inode = 0;
  bool valid = false;
  bool operator==(const NamespaceId &other) const {
    return valid && other.valid && device == other.device && inode == other.inode;
  }
};

NamespaceId IdOf(const std::string &path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return {};
  return {info.st_dev, info.st_ino, true};
}

NamespaceId CurrentNetworkNamespace() { return IdOf("/proc/thread-self/ns/net"); }

// Taken before main, when nothing can have moved the process yet.
struct InitialNamespaces {
  int net = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  int mount = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
  NamespaceId netId = IdOf("/proc/self/ns/net");
};

const InitialNamespaces &Initial() {
  static const InitialNamespaces initial;
  return initial;
}

[[maybe_unused]] const InitialNamespaces &initialAtLoad = Initial();

// Joins the mount namespace that the process started in, from a child just
// forked. The kernel refuses a thread that shares its file system attributes
// with another, and a sanitizer's runtime may start a thread of its own in
// the child; a private copy of the attributes comes first.
bool JoinInitialMountNamespace() {
  return unshare(CLONE_FS) == 0 && setns(Initial().mount, CLONE_NEWNS) == 0;
}

std::runtime_error SystemError(const std::string &what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

void Run(const std::vector<std::string> &argv) {
  if (RunInInitialNamespaces(argv) != 0) {
    std::string command;
    for (const std::string &word : argv)
      command += word + " ";
    throw std::runtime_error("command failed: " + command);
  }
}

int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0)
      return std::atoi(line.c_str() + 8);
  return -1;
}

// Namespaces left by a test process that died before its destructors ran.
void RemoveLeftovers() {
  DIR *directory = opendir("/run/netns");
  if (!directory)
    return;
  std::vector<std::string> stale;
  while (const dirent *entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.rfind(NAME_PREFIX, 0) != 0)
      continue;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + std::strlen(NAME_PREFIX)));
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
      stale.push_back(name);
  }
  closedir(directory);
  for (const std::string &name : stale)
    RunInInitialNamespaces({"ip", "netns", "del", name});
}

// Opens a named namespace as the namespaces that the process started in see
// it: once the process has a private mount namespace, namespaces added
// later are not mounted in it. A child goes back, joins the namespace, and
// the parent opens it through the child's /proc entry.
platform::ScopedDescriptor OpenNamedNetworkNamespace(const std::string &name) {
  using platform::ScopedDescriptor;
  const std::string path = "/run/netns/" + name;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    return {};
  ScopedDescriptor joinedRead(ends[0]), joinedWrite(ends[1]);
  if (pipe2(ends, O_CLOEXEC) != 0)
    return {};
  ScopedDescriptor releaseRead(ends[0]), releaseWrite(ends[1]);
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls: the parent may have threads. The child
    // ends in _exit, so nothing it owns closes twice.
    releaseWrite.Reset();
    char byte = 0;
    const int fd = JoinInitialMountNamespace() ? open(path.c_str(), O_RDONLY) : -1;
    if (fd >= 0 && setns(fd, CLONE_NEWNET) == 0)
      byte = 1;
    if (write(joinedWrite.Get(), &byte, 1) == 1)
      while (read(releaseRead.Get(), &byte, 1) < 0 && errno == EINTR) {
      }
    _exit(0);
  }
  joinedWrite.Reset();
  releaseRead.Reset();
  ScopedDescriptor fd;
  char byte = 0;
  if (child > 0 && read(joinedRead.Get(), &byte, 1) == 1 && byte == 1)
    fd.Reset(open(("/proc/" + std::to_string(child) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC));
  releaseWrite.Reset(); // lets the child end
  if (child > 0)
    waitpid(child, nullptr, 0);
  return fd;
}

std::string NextPrefix() {
  static std::atomic<int> sequence{0};
  return std::string(NAME_PREFIX) + std::to_string(getpid()) + "-" +
         std::to_string(sequence++);
}

} // namespace

std::string NetnsUnavailableReason() {
  if (geteuid() != 0)
    return "needs root: the test makes network namespaces and veth pairs of its own, "
           "so that its datagrams cannot reach this machine's network";
  if (Initial().net < 0 || Initial().mount < 0)
    return "cannot open this process's namespaces in /proc/self/ns";
  if (RunInInitialNamespaces({"ip", "-V"}) != 0)
    return "the ip command (iproute2) is not available";
  return {};
}

int RunInInitialNamespaces(const std::vector<std::string> &argv) {
  std::vector<char *> args;
  for (const std::string &word : argv)
    args.push_back(const_cast<char *>(word.c_str()));
  args.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    // Only async-signal-safe calls until exec: the parent may have threads.
    if (!JoinInitialMountNamespace() || setns(Initial().net, CLONE_NEWNET) != 0)
      _exit(126);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0)
      dup2(quiet, STDOUT_FILENO);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool InInitialNetworkNamespace() {
  const NamespaceId current = CurrentNetworkNamespace();
  if (!current.valid)
    return true; // cannot tell: assume the worst
  // Process 1's namespace is the machine's, where it can be read; the one
  // this process started in is the next best thing.
  return current == Initial().netId || current == IdOf("/proc/1/ns/net");
}

bool NetnsPair::InLibrarySide() const {
  return CurrentNetworkNamespace() == IdOf("/proc/self/fd/" + std::to_string(libraryFd_.Get()));
}

NetnsPair::NetnsPair(const std::vector<VethLink> &links)
    : prefix_(NextPrefix()), libraryNamespace_(prefix_ + "-lib"),
      agentNamespace_(prefix_ + "-agent") {
  RemoveLeftovers();
  try {
    Create(links);
  } catch (...) {
    Remove();
    throw;
  }
}

NetnsPair::~NetnsPair() { Remove(); }

std::string NetnsPair::LibraryLinkName(std::size_t link) const {
  return "fp" + std::to_string(getpid()) + "l" + std::to_string(link);
}

std::string NetnsPair::AgentLinkName(std::size_t link) const {
  return "fp" + std::to_string(getpid()) + "a" + std::to_string(link);
}

void NetnsPair::Create(const std::vector<VethLink> &links) {
  created_ = true;
  const std::string &lib = libraryNamespace_;
  const std::string &agent = agentNamespace_;
  Run({"ip", "netns", "add", lib});
  Run({"ip", "netns", "add", agent});
  // Each end is made inside its namespace: neither ever shows up in the
  // namespace that the test started in.
  for (std::size_t i = 0; i < links.size(); ++i) {
    const VethLink &link = links[i];
    const std::string libLink = LibraryLinkName(i);
    const std::string agentLink = AgentLinkName(i);
    Run({"ip", "link", "add", libLink, "netns", lib, "address", link.libraryHardwareAddress,
         "type", "veth", "peer", "name", agentLink, "netns", agent, "address",
         link.agentHardwareAddress});
    for (const std::string &address : link.libraryAddresses)
      Run({"ip", "-n", lib, "address", "add", address, "dev", libLink});
    for (const std::string &address : link.agentAddresses)
      Run({"ip", "-n", agent, "address", "add", address, "dev", agentLink});
    Run({"ip", "-n", lib, "link", "set", libLink, "up"});
    Run({"ip", "-n", agent, "link", "set", agentLink, "up"});
  }
  Run({"ip", "-n", lib, "link", "set", "lo", "up"});
  Run({"ip", "-n", agent, "link", "set", "lo", "up"});
  libraryFd_ = OpenNamedNetworkNamespace(lib);
  agentFd_ = OpenNamedNetworkNamespace(agent);
  if (!libraryFd_ || !agentFd_)
    throw std::runtime_error("cannot open the namespaces just made");
}

void NetnsPair::Remove() {
  libraryFd_.Reset();
  agentFd_.Reset();
  if (!created_)
    return;
  created_ = false;
  RunInInitialNamespaces({"ip", "netns", "del", libraryNamespace_});
  RunInInitialNamespaces({"ip", "netns", "del", agentNamespace_});
}

void NetnsPair::EnterLibrarySide() {
  // Joining namespaces moves only the calling thread; a thread started
  // earlier would stay behind on the machine's own network.
  if (ThreadCount() != 1)
    throw std::runtime_error("the library's side must be entered before any thread starts");
  if (setns(libraryFd_.Get(), CLONE_NEWNET) != 0)
    throw SystemError("setns " + libraryNamespace_);

  // /sys shows the interfaces of the namespace that mounted it; a mount
  // namespace of our own, private so that nothing propagates back, gets a
  // /sys of the library's side.
  if (unshare(CLONE_NEWNS) != 0)
    throw SystemError("unshare mount namespace");
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    throw SystemError("make mounts private");
  umount2("/sys", MNT_DETACH);
  if (mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0)
    throw SystemError("mount sysfs");

  if (!InLibrarySide() || InInitialNetworkNamespace())
    throw std::runtime_error("the process did not reach the library's side");
}

void NetnsPair::PretendWireless(std::size_t link) const {
  if (!InLibrarySide())
    throw std::runtime_error("PretendWireless needs the library's side entered");
  // A small file system over the link's sysfs directory, holding only what
  // marks a wireless interface.
  const std::string entry = "/sys/class/net/" + LibraryLinkName(link);
  if (mount("fenmark-wireless", entry.c_str(), "tmpfs", 0, "size=64k") != 0)
    throw SystemError("mount over " + entry);
  if (mkdir((entry + "/wireless").c_str(), 0755) != 0)
    throw SystemError("mkdir " + entry + "/wireless");
}

void NetnsPair::RunInAgentSide(const std::function<void()> &work) const {
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      if (setns(agentFd_.Get(), CLONE_NEWNET) != 0)
        throw SystemError("setns " + agentNamespace_);
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  worker.join();
  if (failure)
    std::rethrow_exception(failure);
}

} // namespace fenmark::test
