/*
 * Keeps one figure per benchmark name while runs are reported, then prints them beside their goals
 * after the library's own console output. ReportRuns fills figures_ and order_, and Finalize reads
 * both, so the summary covers only what was reported before it. The goals are plain text: no code
 * here compares them with the measurements, so a missed goal shows only to the reader.
 */
#include "summary_reporter.h"

#include <cstdio>

namespace fenmark::bench {

namespace {

const char *UnitName(benchmark::TimeUnit unit) {
  switch (unit) {
  case benchmark::kNanosecond:
    return "ns";
  case benchmark::kMicrosecond:
    return "us";
  case benchmark::kMillisecond:
    return "ms";
  default:
    return "s";
  }
}

// The widths are minimums: a longer text is printed whole and pushes the later columns of its row
// to the right.
void Line(const std::string &what, const std::string &measured, const std::string &goal) {
  std::printf("  %-44s %-26s %s\n", what.c_str(), measured.c_str(), goal.c_str());
}

std::string Format(const char *format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run> &runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run &run : runs) {
    // With five repetitions, the single iteration runs and the other aggregates are passed over
    // and the median is kept; a run with an error gets in either way.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (!single && !median && !run.error_occurred)
      continue;
    // Leaves out the settings that the library adds to its printed names, such as iterations:10,
    // so that Finalize can compare whole names. An argument stays, as in BM_ParseAgentReply/2.
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty())
      name += "/" + run.run_name.args;
    Figure figure;
    figure.realTime = run.GetAdjustedRealTime();
    figure.unit = UnitName(run.time_unit);
    figure.label = run.report_label;
    figure.error = run.error_occurred ? run.error_message : "";
    for (const auto &[counter, value] : run.counters)
      figure.counters[counter] = value.value;
    // Must come before the assignment below, which inserts the key. A later run of the same name
    // replaces the figure but keeps its first place in the order.
    if (!figures_.count(name))
      order_.push_back(name);
    figures_[name] = figure;
  }
}

void SummaryReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nSummary\n");
  Line("measure", "measured", "goal");
  for (const std::string &name : order_) {
    const Figure &f = figures_[name];
    if (!f.error.empty()) {
      Line(name, "skipped: " + f.error, "");
      continue;
    }
    // Looks up without inserting; a counter that the benchmark did not set reads as 0.
    auto counter = [&f](const char *key) {
      const auto found = f.counters.find(key);
      return found == f.counters.end() ? 0.0 : found->second;
    };
    // A prefix test, because these names end in their argument.
    if (name.rfind("BM_ParseAgentReply", 0) == 0) {
      Line("ParseAgentReply, " + f.label, Format("%.1f ", f.realTime) + f.unit + " per call", "");
    } else if (name.rfind("BM_HandleReceivedDatagram", 0) == 0) {
      Line("one reply handled, " + f.label, Format("%.1f ", f.realTime) + f.unit, "");
    } else if (name == "BM_ReceivePathUnderFlood") {
      Line("replies counted per CPU second, prober/bare",
           Format("%.0f %%", 100 * counter("capacity_ratio")), ">= 95 %");
      Line("  prober, bare (per CPU second)",
           Format("%.0f", counter("prober_capacity_per_s")) +
               Format(" / %.0f", counter("bare_capacity_per_s")),
           "");
      Line("replies counted per second, prober/bare",
           Format("%.0f %%", 100 * counter("ratio")), "");
    } else if (name == "BM_StartAndStopWithoutAgent") {
      Line("WlanAdhocStart_ beyond the 600 ms wait",
           Format("%.2f ms", counter("start_beyond_wait_ms")) +
               Format(" (worst %.2f)", counter("start_worst_ms")),
           "<= 2 ms");
      Line("WlanAdhocStop_ after a switch",
           Format("%.2f ms", counter("stop_ms")) + Format(" (worst %.2f)", counter("stop_worst_ms")),
           "< 1 ms");
      Line("  " + f.label, "", "");
    } else if (name == "BM_StartWhoseNetworkFormsLate") {
      Line("WlanAdhocStart_ beyond the wait, network formed after 500 ms",
           Format("%.1f ms", counter("start_beyond_wait_ms")) +
               Format(" (worst %.1f)", counter("start_worst_ms")),
           "<= 600 ms");
    } else if (name == "BM_StartAndStopOverNetworkManager") {
      Line("WlanAdhocStart_ beyond the wait, over the mock NetworkManager",
           Format("%.2f ms", counter("start_beyond_wait_ms")),
           "<= 20 ms beyond the simulated service's");
      Line("WlanAdhocStop_ over the mock NetworkManager", Format("%.2f ms", counter("stop_ms")),
           "");
      // Averages over the iterations, rounded to whole calls: 123 calls in 10 starts give 12.3,
      // printed as 12.
      Line("D-Bus calls per start / per stop",
           Format("%.0f", counter("calls_per_start")) + Format(" / %.0f", counter("calls_per_stop")),
           "");
      Line("  " + f.label, "", "");
    } else if (name == "BM_HostPeakMemory") {
      Line("fenmark_host peak resident memory", Format("%.1f MiB", counter("peak_rss_MiB")), "");
    }
  }
}

} // namespace fenmark::bench
