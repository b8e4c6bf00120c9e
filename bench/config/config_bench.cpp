// Start-up parse of a 1 MB configuration asset (Base64 decode, UTF-8 check,
// split, thirteen tables) against the bare Base64 decode of the same bytes.
// Target: the whole parse within 2x the bare decode. The parse's peak heap
// (live bytes above the level before it) comes from a counting operator new.
// BM_ParseDecodedText times the parse alone, of text decoded beforehand.
// On a busy machine run with --benchmark_repetitions=10: the ratio is then
// taken between the fastest runs.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "src/config/config_mgr.h"

/* COUNTING ALLOCATOR */

// GCC cannot see that the header sits before the block it handed out.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Each block carries its size in a 16-byte header (more for over-aligned
// blocks), so the count costs two relaxed atomics and no libc call.
namespace {
std::atomic<int64_t> g_live{0}, g_peak{0}, g_allocs{0};
constexpr size_t kHeader = 16;

void* Counted(void* block, size_t offset, size_t n) {
  if (!block) throw std::bad_alloc();
  char* p = static_cast<char*>(block) + offset;
  std::memcpy(p - kHeader, &n, sizeof n);
  int64_t live =
      g_live.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed) + static_cast<int64_t>(n);
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  return p;
}
void Uncounted(void* p, size_t offset) {
  if (!p) return;
  size_t n;
  std::memcpy(&n, static_cast<char*>(p) - kHeader, sizeof n);
  g_live.fetch_sub(static_cast<int64_t>(n), std::memory_order_relaxed);
  std::free(static_cast<char*>(p) - offset);
}
size_t AlignedOffset(std::align_val_t a) { return std::max(kHeader, static_cast<size_t>(a)); }
void* AlignedNew(size_t n, std::align_val_t a) {
  size_t al = static_cast<size_t>(a), off = AlignedOffset(a);
  size_t total = (n + off + al - 1) / al * al;
  return Counted(std::aligned_alloc(al, total), off, n);
}
}  // namespace

void* operator new(size_t n) { return Counted(std::malloc(n + kHeader), kHeader, n); }
void* operator new[](size_t n) { return Counted(std::malloc(n + kHeader), kHeader, n); }
void* operator new(size_t n, std::align_val_t a) { return AlignedNew(n, a); }
void* operator new[](size_t n, std::align_val_t a) { return AlignedNew(n, a); }
void operator delete(void* p) noexcept { Uncounted(p, kHeader); }
void operator delete[](void* p) noexcept { Uncounted(p, kHeader); }
void operator delete(void* p, size_t) noexcept { Uncounted(p, kHeader); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p, kHeader); }
void operator delete(void* p, std::align_val_t a) noexcept { Uncounted(p, AlignedOffset(a)); }
void operator delete[](void* p, std::align_val_t a) noexcept { Uncounted(p, AlignedOffset(a)); }
void operator delete(void* p, size_t, std::align_val_t a) noexcept { Uncounted(p, AlignedOffset(a)); }
void operator delete[](void* p, size_t, std::align_val_t a) noexcept { Uncounted(p, AlignedOffset(a)); }

namespace {

// With --benchmark_repetitions, the fastest run: on a busy machine the least
// disturbed one.
double Min(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

/* A GENERATED ASSET */

void Cell(std::string& s, const std::string& c) {
  s += c;
  s += "\r\n";
}

// Rows in every table, most of the bulk in the skeleton, map and item tables
// as in the game's content; grows until the Base64 text reaches `bytes`.
std::string MakeAsset(size_t bytes) {
  std::string sec[13];
  int n = 0;
  auto I = [](int v) { return std::to_string(v); };
  while ((sec[0].size() + sec[1].size() + sec[2].size() + sec[3].size() + sec[4].size() + sec[5].size() +
          sec[6].size() + sec[7].size() + sec[8].size() + sec[9].size() + sec[10].size() + sec[11].size()) *
             4 / 3 <
         bytes) {
    ++n;
    std::string k = I(n);
    for (auto c : {k, I(6000 + n)}) Cell(sec[0], c);
    for (auto c : {k, I(n % 4)}) Cell(sec[1], c);
    for (auto c : {I(10000 + n), I(10000 + n), std::string("idle"), std::string("idle"), std::string("run"),
                   std::string("attack"), std::string("die"), std::string("hit"), std::string("magic"),
                   std::string("skill1"), std::string("skill2"), std::string(), std::string(), std::string()})
      Cell(sec[2], c);
    for (auto c :
         {I(1000 + n), I(1000 + n), "Spine/Role/Hero" + k, "hero_" + k, std::string("1"), std::string("true"),
          I(10000 + n), std::string("false"), std::string("true"), std::string("default")})
      Cell(sec[3], c);
    for (auto c : {k, k, "[101,102," + I(300 + n % 17) + "]", I(1000 + n),
                   "[\"head_" + k + "\",\"hair_" + k + "\",\"clothes_" + k + "\"]"})
      Cell(sec[4], c);
    if (n <= 400) {
      for (auto c : {k, k, "bone_" + k}) Cell(sec[5], c);
    }
    for (auto c :
         {k + "_" + I(n % 300), I(n % 5), I(n % 300), I(300 + n % 17), I(n % 6), std::string("[302,303]")})
      Cell(sec[6], c);
    for (auto c : {k, k, "fx_" + k, std::string("[0,") + I(n % 80) + "]"}) Cell(sec[7], c);
    for (auto c : {k, k, I(4000 + n), std::string("1.5"), std::string("1.25"), std::string("false"),
                   std::string("0.8"), std::string("true"), std::string("false")})
      Cell(sec[8], c);
    for (auto c : {k, k, I(1 + n % 7), "cell_" + k, std::string("map_floor"), std::string("1"),
                   std::string("2"), I(n % 150), std::string("true")})
      Cell(sec[9], c);
    for (auto c : {k, k, "icon_" + k, std::string("[\"icon_star\"]"), std::string("[[12.5,-12],[0,4]]")})
      Cell(sec[10], c);
    for (auto c : {k, k, I(1 + n % 3), k, std::string("0.75")}) Cell(sec[11], c);
  }
  for (int i = 1; i <= 8; ++i) Cell(sec[12], I(i));
  std::string text;
  for (int s = 0; s < 13; ++s) {
    if (s) text += '#';
    text += sec[s];
  }
  return ConfigUtility::EncodeBase64(text);
}

const std::string& Asset() {
  static const std::string asset = MakeAsset(1 << 20);
  return asset;
}

void BM_DecodeBase64Bare(benchmark::State& state) {
  const std::string& asset = Asset();
  for (auto _ : state) {
    std::string bytes = ConfigUtility::DecodeBase64Bytes(asset);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * asset.size()));
}
BENCHMARK(BM_DecodeBase64Bare)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

void BM_ParseConfigAsset(benchmark::State& state) {
  const std::string& asset = Asset();
  for (auto _ : state) {
    state.PauseTiming();
    ConfigMgr::Reset();
    state.ResumeTiming();
    ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(asset));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * asset.size()));

  // One more parse, measured for heap use.
  ConfigMgr::Reset();
  int64_t base = g_live.load();
  g_peak.store(base);
  int64_t allocs = g_allocs.load();
  ConfigMgr::Parse_Unpacked(ConfigUtility::DecodeBase64(asset));
  state.counters["peak_bytes"] = static_cast<double>(g_peak.load() - base);
  state.counters["kept_bytes"] = static_cast<double>(g_live.load() - base);
  state.counters["allocs"] = static_cast<double>(g_allocs.load() - allocs);
  state.counters["asset_bytes"] = static_cast<double>(asset.size());
  state.counters["rows"] = static_cast<double>(ConfigMgr::ChargeConfig()->Data().size());
  ConfigMgr::Reset();
}
BENCHMARK(BM_ParseConfigAsset)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

// The parse alone, of the text decoded once: where the time beyond the
// decode goes.
void BM_ParseDecodedText(benchmark::State& state) {
  const std::string text = ConfigUtility::DecodeBase64(Asset());
  for (auto _ : state) {
    state.PauseTiming();
    ConfigMgr::Reset();
    state.ResumeTiming();
    ConfigMgr::Parse_Unpacked(text);
  }
  ConfigMgr::Reset();
}
BENCHMARK(BM_ParseDecodedText)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Min);

// Prints the parse/decode ratio after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // One run, or the fastest of the repetitions.
      if (r.run_type == Run::RT_Iteration || r.aggregate_name == "min")
        times_[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto d = times_.find("BM_DecodeBase64Bare"), p = times_.find("BM_ParseConfigAsset");
    if (d != times_.end() && p != times_.end() && d->second > 0) {
      std::printf("parse / bare decode = %.2f (target <= 2.00)\n", p->second / d->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
