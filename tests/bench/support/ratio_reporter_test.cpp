// The ratio line the benchmarks print over repeated runs.
#include <gtest/gtest.h>

#include <sstream>

#include "bench/support/bench_support.h"

namespace {

// Feeds hand-made runs to the ratio reporter and checks the exact text it prints. MakeRun turns
// seconds per iteration into the total over 10 iterations, RatioLines reports one a/b pair per
// repetition, and stdout is captured only around Finalize.
benchmark::BenchmarkReporter::Run MakeRun(const std::string& name, double seconds, benchmark::TimeUnit unit) {
  benchmark::BenchmarkReporter::Run r;
  r.run_name.function_name = name;
  r.run_name.iterations = "iterations:10";
  r.run_type = benchmark::BenchmarkReporter::Run::RT_Iteration;
  r.iterations = 10;
  r.real_accumulated_time = seconds * 10;
  r.cpu_accumulated_time = seconds * 10;
  r.time_unit = unit;
  return r;
}

std::string RatioLines(const std::vector<std::pair<double, double>>& reps, benchmark::TimeUnit unit_b) {
  bench::RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{{"a", "b"}});
  std::ostringstream table;
  reporter.SetOutputStream(&table);
  reporter.SetErrorStream(&table);
  for (auto [a, b] : reps)
    reporter.ReportRuns({MakeRun("a", a, benchmark::kNanosecond), MakeRun("b", b, unit_b)});
  testing::internal::CaptureStdout();
  reporter.Finalize();
  return testing::internal::GetCapturedStdout();
}

TEST(RatioReporter, RatioOfMediansAndMinimumsOverRepetitionsNotTheLastOne) {
  // The last repetition alone would give 10; one slow outlier must not count.
  auto out = RatioLines({{2e-6, 1e-6}, {3e-6, 1e-6}, {2e-6, 1e-6}, {2.5e-6, 1e-6}, {20e-6, 2e-6}},
                        benchmark::kNanosecond);
  // Sorted, a is 2, 2, 2.5, 3, 20 and b is 1, 1, 1, 1, 2 microseconds: medians give 2.5 / 1,
  // minimums 2 / 1.
  EXPECT_EQ(out, "ratio a / b = 2.500 (medians of 5 repetitions; minimums 2.000)\n");
}

TEST(RatioReporter, OneRunAndDifferentDisplayUnits) {
  // Dividing the displayed numbers would give 3000000 (ns) / 1 (ms), so this passes only if both
  // times share a unit.
  EXPECT_EQ(RatioLines({{3e-3, 1e-3}}, benchmark::kMillisecond), "ratio a / b = 3.000\n");
}

}  // namespace
