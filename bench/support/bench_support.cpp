/*
 * Counts heap allocations by replacing the global operator new and delete, and compares benchmarks
 * measured in one run. RunWithRatios hands its name pairs to a reporter, which collects seconds
 * per iteration as results arrive and prints the ratios once the run ends. A ratio above 1 means
 * that the first name of the pair was slower.
 */
#include "bench/support/bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
// Relaxed ordering is enough: threads need an exact total, and no other data is published through
// the counter.
std::atomic<uint64_t> g_allocs{0};
}

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure, so a zero-size request asks for
  // one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Goes to malloc directly instead of through the scalar form, so an array counts once.
void* operator new[](std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace bench {

uint64_t AllocationCount() { return g_allocs.load(std::memory_order_relaxed); }

// Takes a copy because it sorts: {4, 1, 3, 2} becomes 1, 2, 3, 4, m is 2 and the result is (2 + 3)
// / 2 = 2.5.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (auto& r : runs) {
    // Skips aggregate rows such as mean or stddev, which would distort the median, and runs
    // without iterations, which would divide by zero.
    if (r.run_type != Run::RT_Iteration || r.iterations <= 0) continue;
    // Pair by function and arguments: options set in code ("/iterations:1",
    // "/repeats:5", "/real_time") are not part of the name.
    std::string name = r.run_name.function_name;
    if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
    // Seconds per iteration, so that pairs with different display units compare.
    times_[name].push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  for (auto& [a, b] : pairs_) {
    auto ia = times_.find(a), ib = times_.find(b);
    // A benchmark left out by a filter has no times, so its pair is passed over.
    if (ia == times_.end() || ib == times_.end()) continue;
    double ma = Median(ia->second), mb = Median(ib->second);
    if (mb <= 0) continue;
    // The smaller count decides, so the repetition form is printed only when both sides have at
    // least two samples.
    size_t n = std::min(ia->second.size(), ib->second.size());
    if (n < 2) {
      std::printf("ratio %s / %s = %.3f\n", a.c_str(), b.c_str(), ma / mb);
      continue;
    }
    double mina = *std::min_element(ia->second.begin(), ia->second.end());
    double minb = *std::min_element(ib->second.begin(), ib->second.end());
    std::printf("ratio %s / %s = %.3f (medians of %zu repetitions; minimums %.3f)\n", a.c_str(), b.c_str(),
                ma / mb, n, mina / minb);
  }
  std::fflush(stdout);
}

int RunWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
