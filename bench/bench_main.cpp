/*
 * Runs the registered benchmarks through the summary reporter, rejecting unrecognized arguments
 * before the process changes its network namespace.
 */
#include <benchmark/benchmark.h>

#include "bench_network.h"
#include "summary_reporter.h"

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  fenmark::bench::EnterFloodNetwork();
  fenmark::bench::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
