// The two exported functions over libwlanapi.so and the mock NetworkManager
// on a bus of the benchmark's own, with the demo's NetworkManager scenario
// and no agent on the network: every start switches, every stop switches
// back. A program of its own (fenmark_nm_bench): the library binds one
// Native Wifi module per process, and fenmark_bench's binds the simulated
// service.
//
// Reported: the start's time beyond the probe's wait (compare with
// fenmark_bench's start against the simulated service; the goal is at most
// 20 ms more), the stop's time, and the D-Bus calls that reach NetworkManager
// per start and per stop, as the mock counts them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "bench_network.h"
#include "exported_functions.h"
#include "fenmark/fenmark.h"
#include "private_bus.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;
using namespace std::chrono_literals;

constexpr auto PROBE_WAIT = 600ms;

using fenmark::bench::ExportedFunctions;

// The calls that reached the mock since the last look, by method.
std::map<std::string, int> CallsSinceLastLook() {
  const auto counted = nlohmann::json::parse(fenmark::test::RunNmMock({"calls"}));
  return counted.get<std::map<std::string, int>>();
}

int Total(const std::map<std::string, int> &calls) {
  int total = 0;
  for (const auto &[method, count] : calls)
    total += count;
  return total;
}

// "GetSettings 3, GetManagedObjects 1, ...", by short method name.
std::string Breakdown(const std::map<std::string, int> &calls) {
  std::string text;
  for (const auto &[method, count] : calls)
    text += (text.empty() ? "" : ", ") + method.substr(method.rfind('.') + 1) + " " +
            std::to_string(count);
  return text;
}

void BM_StartAndStopOverNetworkManager(benchmark::State &state) {
  if (!fenmark::bench::FloodUnavailableReason().empty()) {
    state.SkipWithError(fenmark::bench::FloodUnavailableReason().c_str());
    return;
  }
  try {
    fenmark::test::PrivateBus bus;
    fenmark::test::MockNetworkManager mock(bus.Directory());
    // Activation done at once, as the simulated service's connection is:
    // the measure is the calls over the bus, not a wait for the network.
    nlohmann::json scenario = nlohmann::json::parse(std::ifstream(FENMARK_NM_DEMO_SCENARIO));
    scenario["activationDelayMs"] = 0;
    mock.Load(scenario);
    const std::filesystem::path profile = bus.Directory() / "profile";
    std::filesystem::create_directory(profile);
    setenv("USERPROFILE", profile.c_str(), 1);
    unsetenv("FENMARK_WLANAPI"); // the libwlanapi.so beside the library
    const ExportedFunctions library;
    CallsSinceLastLook();

    double startSum = 0, stopSum = 0;
    int startCalls = 0, stopCalls = 0;
    std::map<std::string, int> startBreakdown, stopBreakdown;
    for (auto _ : state) {
      std::uint32_t startResult = 0;
      const Clock::time_point before = Clock::now();
      FenmarkContext *context = library.Start(&startResult);
      const Clock::time_point started = Clock::now();
      startBreakdown = CallsSinceLastLook();
      const Clock::time_point stopping = Clock::now();
      const std::uint32_t stopResult = context ? library.Stop(context) : 1;
      const Clock::time_point stopped = Clock::now();
      stopBreakdown = CallsSinceLastLook();
      mock.State(); // every activation decided before the next start
      CallsSinceLastLook();
      if (startResult != FENMARK_OK || stopResult != FENMARK_OK) {
        state.SkipWithError("the start or the stop failed against the mock NetworkManager");
        return;
      }
      const Milliseconds beyondWait = started - before - PROBE_WAIT;
      startSum += beyondWait.count();
      stopSum += Milliseconds(stopped - stopping).count();
      startCalls += Total(startBreakdown);
      stopCalls += Total(stopBreakdown);
      state.SetIterationTime(beyondWait.count() / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["start_beyond_wait_ms"] = startSum / iterations;
    state.counters["stop_ms"] = stopSum / iterations;
    state.counters["calls_per_start"] = startCalls / iterations;
    state.counters["calls_per_stop"] = stopCalls / iterations;
    state.SetLabel("start: " + Breakdown(startBreakdown) + "; stop: " + Breakdown(stopBreakdown));
  } catch (const std::exception &error) {
    state.SkipWithError(error.what());
  }
}
BENCHMARK(BM_StartAndStopOverNetworkManager)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
