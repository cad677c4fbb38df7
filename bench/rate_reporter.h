#pragma once
// A console reporter that also keeps each run's bytes per second and real
// time per iteration by benchmark name, for the summary tables the
// benchmarks print at the end. With repetitions it keeps the best of them,
// the run least disturbed by other work on the machine.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> bytesPerSecond;
  std::map<std::string, double> nanosecondsPerIteration;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      auto found = run.counters.find("bytes_per_second");
      if (found != run.counters.end()) Keep(bytesPerSecond, name, found->second.value, true);
      Keep(nanosecondsPerIteration, name,
           run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit), false);
    }
  }

 private:
  static void Keep(std::map<std::string, double>& figures, const std::string& name, double value,
                   bool higherIsBetter) {
    auto [at, inserted] = figures.emplace(name, value);
    if (!inserted && (higherIsBetter ? value > at->second : value < at->second)) at->second = value;
  }
};
