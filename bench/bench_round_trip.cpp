// The two exported functions as a host calls them, against the simulated
// Native Wifi service with the demo's scenario and no agent on the network,
// so that every start switches and every stop switches back.
//
// The start is reported as the time it takes beyond the probe's wait (two
// polls 300 ms apart when nothing answers): the goal is at most 2 ms. The
// stop's goal is under 1 ms. "*_worst_ms" is the slowest of the iterations.
// A start whose network forms 500 ms after the request returns within
// 600 ms of it.
// The host program's peak memory over one such start and stop is measured
// on the program itself, in a process of its own.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench_network.h"
#include "exported_functions.h"
#include "fenmark/fenmark.h"
#include "sim_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

constexpr auto PROBE_WAIT = 600ms;

using fenmark::bench::Durations;
using fenmark::bench::ExportedFunctions;

// Where the settings file goes: FENMARK_BENCH_PROFILE_PARENT when set, else
// a memory-backed file system where there is one. The start writes the file
// through a temporary file, synced and renamed; on a disk that sync alone
// takes milliseconds, which would measure the disk rather than the start.
std::filesystem::path ProfileParent() {
  if (const char *parent = std::getenv("FENMARK_BENCH_PROFILE_PARENT"); parent && *parent)
    return parent;
  std::error_code ignored;
  if (std::filesystem::is_directory("/dev/shm", ignored))
    return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

// A profile directory for the settings file, removed at the end.
class ProfileDirectory {
public:
  ProfileDirectory() {
    std::string pattern = (ProfileParent() / "fenmark-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a profile directory");
    path_ = pattern;
  }
  ProfileDirectory(const ProfileDirectory &) = delete;
  ProfileDirectory &operator=(const ProfileDirectory &) = delete;
  ~ProfileDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path &Path() const { return path_; }

private:
  std::filesystem::path path_;
};

// What the library and the host read: the profile directory and the
// simulated service with the demo's scenario.
void UseDemoSetting(const ProfileDirectory &profile) {
  setenv("USERPROFILE", profile.Path().c_str(), 1);
  fenmark::test::UseSimWlan("simwlan");
  setenv("FENMARK_SIMWLAN_SCENARIO", FENMARK_DEMO_SCENARIO, 1);
}


// Starts and stops as a host does, against `service`, and reports the
// start beyond the probe's wait and the stop. The service's late requests
// (the way back) are made before the next start.
void MeasureRoundTrips(benchmark::State &state, fenmark::test::SimWlan &service) {
  const ExportedFunctions library;
  Durations start;
  Durations stop;
  for (auto _ : state) {
    service.ClearCalls();
    std::uint32_t startResult = 0;
    const Clock::time_point before = Clock::now();
    FenmarkContext *context = library.Start(&startResult);
    const Clock::time_point started = Clock::now();
    const std::uint32_t stopResult = context ? library.Stop(context) : 1;
    const Clock::time_point stopped = Clock::now();
    service.Settle();
    if (startResult != FENMARK_OK || stopResult != FENMARK_OK) {
      state.SkipWithError("the start or the stop failed against the simulated service");
      return;
    }
    const Milliseconds beyondWait = started - before - PROBE_WAIT;
    start.Add(beyondWait.count());
    stop.Add(Milliseconds(stopped - started).count());
    state.SetIterationTime(beyondWait.count() / 1000.0);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["start_beyond_wait_ms"] = start.sum / iterations;
  state.counters["start_worst_ms"] = start.worst;
  state.counters["stop_ms"] = stop.sum / iterations;
  state.counters["stop_worst_ms"] = stop.worst;
}

// The round trips against the demo's scenario, with `changes` to its top
// level (the service's pacing).
void MeasureDemoRoundTrips(benchmark::State &state, const nlohmann::json &changes) {
  if (!fenmark::bench::FloodUnavailableReason().empty()) {
    state.SkipWithError(fenmark::bench::FloodUnavailableReason().c_str());
    return;
  }
  try {
    const ProfileDirectory profile;
    UseDemoSetting(profile);
    fenmark::test::SimWlan service("simwlan");
    std::ifstream demo(FENMARK_DEMO_SCENARIO);
    nlohmann::json scenario = nlohmann::json::parse(demo);
    scenario.update(changes);
    service.Load(scenario);
    MeasureRoundTrips(state, service);
    state.SetLabel("settings file in " + profile.Path().parent_path().string());
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
  }
}

void BM_StartAndStopWithoutAgent(benchmark::State &state) {
  MeasureDemoRoundTrips(state, nlohmann::json::object());
}
BENCHMARK(BM_StartAndStopWithoutAgent)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A service that accepts the ad hoc request and forms the network 500 ms
// later: the start must see it within one reading's interval (at most
// 100 ms), so it returns at most 600 ms after the request, beyond the
// probe's wait.
void BM_StartWhoseNetworkFormsLate(benchmark::State &state) {
  MeasureDemoRoundTrips(state, {{"connectDelay", {{"ms", 500}}}});
}
BENCHMARK(BM_StartWhoseNetworkFormsLate)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Runs the host once, in this process's namespace; its peak resident set in
// KiB.
long HostPeakResidentKiB() {
  const pid_t child = fork();
  if (child < 0)
    throw std::runtime_error("fork");
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    execl(FENMARK_HOST_PATH, FENMARK_HOST_PATH, "--library", FENMARK_LIBRARY_PATH, "--seconds",
          "0", static_cast<char *>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    throw std::runtime_error("the host program failed");
  return usage.ru_maxrss;
}

void BM_HostPeakMemory(benchmark::State &state) {
  if (!fenmark::bench::FloodUnavailableReason().empty()) {
    state.SkipWithError(fenmark::bench::FloodUnavailableReason().c_str());
    return;
  }
  try {
    const ProfileDirectory profile;
    UseDemoSetting(profile);
    long peak = 0;
    for (auto _ : state)
      peak = std::max(peak, HostPeakResidentKiB());
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_HostPeakMemory)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
