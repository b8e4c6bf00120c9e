// Shared benchmark helpers: an allocation counter (link alloc_counter.cpp,
// i.e. the `bench_support` library) and a reporter that prints the ratio of
// two benchmarks measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

/// Allocations made through operator new since the process started.
uint64_t AllocationCount();

/// Console reporter that, after the run, prints "ratio a/b = x" for each
/// named pair (by benchmark name, real time per iteration): the ratio of the
/// medians over the repetitions, and of the minimums when there are several.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, std::vector<double>> times_;
};

/// Median of `v` (the mean of the middle two for an even count); 0 when empty.
double Median(std::vector<double> v);

/// Runs every registered benchmark with a RatioReporter for `pairs`.
int RunWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs);

}  // namespace bench
