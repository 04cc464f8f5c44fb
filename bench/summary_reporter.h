// The console's table of every run, then a short summary of the figures that
// have goals, one line each.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace fenmark::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override;
  void Finalize() override;

private:
  struct Figure {
    double realTime = 0; // in the run's own time unit
    std::string unit;
    std::string label;
    std::map<std::string, double> counters;
    std::string error;
  };

  // The median of repeated runs, or the one run; by full benchmark name.
  std::map<std::string, Figure> figures_;
  std::vector<std::string> order_;
};

} // namespace fenmark::bench
