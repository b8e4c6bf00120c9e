// The registry walk against a plain loop over the same virtual calls, and
// event dispatch to 1 and 100 targets and to a key nobody bound.
#include <memory>
#include <vector>

#include "bench/support/bench_support.h"
#include "src/shell/event_center.h"
#include "src/shell/updatable_mgr.h"

namespace {

// Adding dt to a member gives the virtual call a small, real effect, so both loops measure call
// overhead plus one float addition.
struct Entry : Updatable::IUpdatable {
  float acc = 0;
  void Update(float dt) override { acc += dt; }
};

constexpr int kEntries = 10000;

void BM_UpdatableMgrWalk(benchmark::State& state) {
  // The manager is a process-wide instance, so it is reset here to keep registrations from outside
  // this benchmark out of the walk, and again at the end.
  Updatable::UpdatableMgr::ResetInst();
  auto* mgr = Updatable::UpdatableMgr::Inst();
  std::vector<std::unique_ptr<Entry>> entries;
  for (int i = 0; i < kEntries; ++i) {
    entries.push_back(std::make_unique<Entry>());
    mgr->TryOn(entries.back().get());
  }
  // Read after the entries are registered, so that growth of the vectors and of the registry is
  // not charged to the walk.
  uint64_t before = bench::AllocationCount();
  for (auto _ : state) mgr->Update(0.016f);
  state.counters["allocs_per_walk"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  entries.clear();
  Updatable::UpdatableMgr::ResetInst();
}
BENCHMARK(BM_UpdatableMgrWalk);

void BM_PlainVirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<Updatable::IUpdatable*> list;
  for (int i = 0; i < kEntries; ++i) {
    entries.push_back(std::make_unique<Entry>());
    list.push_back(entries.back().get());
  }
  for (auto _ : state) {
    for (size_t i = 0; i < list.size(); ++i) list[i]->Update(0.016f);
    // Makes the compiler treat the writes to acc as observed; otherwise it could drop or merge
    // them across iterations.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainVirtualLoop);

// Binds one handler per target, each under its own integer object, then dispatches the given key.
// Handlers capture the local calls by reference, so they must be cleared before this returns.
void Dispatch(benchmark::State& state, int targets, const char* key) {
  EventCenter::ClearAll();
  int calls = 0;
  for (int i = 0; i < targets; ++i)
    EventCenter::Bind("BOUND", engine::Object(i),
                      [&calls](const engine::Object&, const engine::ObjectArray&) { ++calls; });
  // Arguments and key string are built once, outside the counted region, so allocs_per_dispatch
  // covers the dispatch alone.
  engine::ObjectArray args{engine::Object(1)};
  std::string k = key;
  uint64_t before = bench::AllocationCount();
  for (auto _ : state) EventCenter::Dispatch(k, args);
  state.counters["allocs_per_dispatch"] =
      static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  benchmark::DoNotOptimize(calls);
  EventCenter::ClearAll();
}

void BM_DispatchOneTarget(benchmark::State& s) { Dispatch(s, 1, "BOUND"); }
void BM_Dispatch100Targets(benchmark::State& s) { Dispatch(s, 100, "BOUND"); }
// A hundred handlers stay bound to the other key, so this times a miss in a filled event center.
void BM_DispatchUnboundKey(benchmark::State& s) { Dispatch(s, 100, "NOBODY"); }
BENCHMARK(BM_DispatchOneTarget);
BENCHMARK(BM_Dispatch100Targets);
BENCHMARK(BM_DispatchUnboundKey);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_UpdatableMgrWalk", "BM_PlainVirtualLoop"}});
}
