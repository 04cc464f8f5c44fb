// The demo's host program under valgrind's memcheck, in network namespaces
// of the test's own, against the simulated service with the demo's
// scenario: one run that an agent answers, one that switches to the ad hoc
// network and back. Neither may leak (definitely or indirectly) or make a
// memory error. Blocks that stay reachable to the end, such as ACE's
// singletons, are no leak.
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "probe_netns_fixture.h"
#include "scoped_descriptor.h"
#include "scratch_directory.h"

namespace fenmark::test {
namespace {

using namespace std::chrono_literals;

// Not one of the host's own exit statuses (0, 1 and 2).
constexpr int MEMCHECK_ERROR_STATUS = 97;

std::string FindProgram(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::stringstream directories(path ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    const std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

std::string ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct HostRun {
  const char *name;
  bool agentAnswers;
  // Where the simulated interface is after the stop.
  const char *interfaceAfter;
};

void PrintTo(const HostRun &run, std::ostream *out) { *out << run.name; }

class HostUnderValgrindTest : public ProbeNetnsTest,
                              public testing::WithParamInterface<HostRun> {
protected:
  void SetUp() override {
    ProbeNetnsTest::SetUp();
    if (IsSkipped())
      return;
    valgrind_ = FindProgram("valgrind");
    if (valgrind_.empty())
      GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh valgrind)";
    setenv("USERPROFILE", scratch_.Path().c_str(), 1);
    setenv("FENMARK_WLANAPI", FENMARK_SIMWLAN_PATH, 1);
    setenv("FENMARK_SIMWLAN_SCENARIO", FENMARK_DEMO_SCENARIO, 1);
    setenv("FENMARK_SIMWLAN_STATE_FILE", StateFile().c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(EnterLibrarySide({OneAddressLink()}));
  }

  std::string StateFile() const { return (scratch_.Path() / "wifi-state.json").string(); }
  std::string MemcheckLog() const { return (scratch_.Path() / "memcheck.log").string(); }

  // The host's exit status, or -1 when it did not end in time.
  int RunHostUnderMemcheck() {
    const platform::ScopedDescriptor here(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
    if (!here)
      return -1;
    int status = -1;
    {
      NetnsChild host(here.Get(), {valgrind_, "--quiet", "--leak-check=full",
                             "--show-leak-kinds=definite,indirect",
                             "--errors-for-leak-kinds=definite,indirect",
                             "--error-exitcode=" + std::to_string(MEMCHECK_ERROR_STATUS),
                             "--suppressions=" FENMARK_VALGRIND_SUPPRESSIONS,
                             "--log-file=" + MemcheckLog(), FENMARK_HOST_PATH, "--library",
                             FENMARK_LIBRARY_PATH, "--seconds", "0"});
      while (host.ReadLine(120s)) {
      }
      status = host.Wait(10s).value_or(-1);
      hostOutput_ = host.Lines();
    }
    return status;
  }

  std::vector<std::string> hostOutput_;

private:
  ScratchDirectory scratch_;
  std::string valgrind_;
};

TEST_P(HostUnderValgrindTest, NoLeakAndNoMemoryError) {
  const HostRun &run = GetParam();
  if (run.agentAnswers) {
    ASSERT_NO_FATAL_FAILURE(
        StartAgent({"--reply", "1,1,agent", "--count", "1", "--seconds", "120"}));
  }
  ASSERT_FALSE(InInitialNetworkNamespace()) << "refusing to probe from the machine's own network";

  const int status = RunHostUnderMemcheck();

  const std::string log = ReadFile(MemcheckLog());
  EXPECT_EQ(status, 0) << "host output:\n"
                       << testing::PrintToString(hostOutput_) << "\nmemcheck:\n"
                       << log;
  EXPECT_EQ(log.find("definitely lost"), std::string::npos) << log;
  EXPECT_EQ(log.find("indirectly lost"), std::string::npos) << log;
  ASSERT_EQ(hostOutput_.size(), 2u) << testing::PrintToString(hostOutput_);
  EXPECT_EQ(hostOutput_[0].rfind("start: ", 0), 0u);
  EXPECT_EQ(hostOutput_[1].rfind("stop: ", 0), 0u);

  const nlohmann::json state = nlohmann::json::parse(ReadFile(StateFile()), nullptr, false);
  ASSERT_FALSE(state.is_discarded()) << "no state file from the simulated service";
  const nlohmann::json &itf = state["interfaces"][0];
  EXPECT_EQ(itf.value("state", "") + " on '" + itf.value("connectedProfile", "") + "'",
            run.interfaceAfter);
}

INSTANTIATE_TEST_SUITE_P(Runs, HostUnderValgrindTest,
                         testing::Values(HostRun{"AgentAnswers", true, "connected on 'home'"},
                                         HostRun{"NoAgentSwitchesAndBack", false,
                                                 "connected on 'home'"}),
                         [](const testing::TestParamInfo<HostRun> &row) {
                           return std::string(row.param.name);
                         });

} // namespace
} // namespace fenmark::test
