// Probes whose socket or thread cannot be had: the failure is logged, nothing
// is sent, the wait and the close still happen and leave nothing open.
#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "ace_log_capture.h"
#include "netns_listener.h"
#include "probe_datagram.h"
#include "probe_netns_fixture.h"

namespace fenmark::test {
namespace {

using namespace std::chrono_literals;
using ProbeFailureTest = ProbeNetnsTest;

// Lowers a resource's soft limit for the length of a scope.
class ScopedLimit {
public:
  ScopedLimit(int resource, rlim_t soft) : resource_(resource) {
    getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    applied_ = setrlimit(resource_, &lowered) == 0;
  }
  ScopedLimit(const ScopedLimit &) = delete;
  ScopedLimit &operator=(const ScopedLimit &) = delete;
  ~ScopedLimit() { setrlimit(resource_, &saved_); }
  bool applied() const { return applied_; }

private:
  int resource_;
  rlimit saved_{};
  bool applied_ = false;
};

int LowestFreeDescriptor() {
  const int probe = dup(STDIN_FILENO);
  if (probe >= 0)
    close(probe);
  return probe;
}

// Runs work on a thread of its own on which no thread can be created: a
// seccomp filter, which dies with that thread, fails every clone of a thread
// (clone3, whose flags a filter cannot read, looks absent, and the C library
// falls back to clone). Everything else works as usual.
bool RunWhereNoThreadCanBeCreated(const std::function<void()> &work) {
#if defined(__x86_64__)
  bool filtered = false;
  std::exception_ptr failure;
  std::thread confined([&] {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    filtered = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
    if (!filtered)
      return;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  confined.join();
  if (failure)
    std::rethrow_exception(failure);
  return filtered;
#else
  (void)work;
  return false;
#endif
}

TEST_F(ProbeFailureTest, SocketThatCannotBeOpenedIsLoggedAndNothingIsSent) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  NetnsListener listener(Pair(), PROBE_PORT);
  AceLogCapture log;
  const int descriptorsBefore = OpenDescriptorCount();

  ProbeOutcome outcome;
  {
    // No descriptor is left for the socket.
    ScopedLimit noMoreDescriptors(RLIMIT_NOFILE, static_cast<rlim_t>(LowestFreeDescriptor()));
    ASSERT_TRUE(noMoreDescriptors.applied());
    outcome = RunProbe();
  }

  EXPECT_EQ(outcome.wired + outcome.wireless, 0u);
  EXPECT_GE(outcome.elapsed, 550ms) << "the wait happens all the same";
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u) << "no thread, so no receive failure either";
  EXPECT_EQ(records[0].text,
            std::string("Unable to open broadcast socket: ") + std::strerror(EMFILE) + "\n");
  EXPECT_EQ(records[0].errnum, EMFILE);
  EXPECT_EQ(records[0].priority, static_cast<unsigned long>(LM_ERROR));
  EXPECT_EQ(records[0].file, "Agent_Prober.cpp");
  EXPECT_TRUE(listener.Collect(300ms).empty());
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST_F(ProbeFailureTest, ThreadThatCannotBeSpawnedIsLoggedAndTheSocketStillCloses) {
  ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  NetnsListener listener(Pair(), PROBE_PORT);
  AceLogCapture log;
  const int descriptorsBefore = OpenDescriptorCount();

  ProbeOutcome outcome;
  if (!RunWhereNoThreadCanBeCreated([&] { outcome = RunProbe(); }))
    GTEST_SKIP() << "cannot install a seccomp filter here";

  EXPECT_EQ(outcome.wired + outcome.wireless, 0u);
  const auto records = log.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "Unable to spawn a thread for probing.\n");
  EXPECT_EQ(records[0].priority, static_cast<unsigned long>(LM_ERROR));
  EXPECT_EQ(records[0].file, "Agent_Prober.cpp");
  EXPECT_TRUE(listener.Collect(300ms).empty()) << "no probe without a receiving thread";
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore) << "the socket is closed";
}

} // namespace
} // namespace fenmark::test
