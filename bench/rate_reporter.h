#pragma once
// A console reporter that also keeps each run's bytes per second by
// benchmark name, for the summary tables the benchmarks print at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> bytesPerSecond;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end()) bytesPerSecond[run.benchmark_name()] = found->second.value;
    }
  }
};
