// The depth sort of 2,000 registered objects (500 floors, the rest
// characters, drops and effects that move a little between sorts) against
// std::sort of the same records' precomputed keys. Target: a sort within
// 2 % of a 60 fps frame (333 us); the ratio to the bare key sort is printed.
#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>
#include <vector>

#include "bench/support/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "src/battle/fight/fight_mgr.h"

namespace {

// Objects 0 to 499 are the floors; the other 1,500 are the movers that Jitter shifts.
constexpr int kObjects = 2000, kFloors = 500;

// W() builds this scene once and both benchmarks use it, so they order the same 2,000 records. The
// seed is fixed, so the layout is the same in each run.
struct World {
  std::vector<engine::GameObject*> movers;
  std::mt19937 rng{7};
  World() {
    engine::Application::Get().Reset();
    FightMgr* m = FightMgr::Inst();
    engine::GameObject* dyn = engine::GameObject::Create("DynamicSortScaler");
    m->DynamicSortScaler = dyn->transform();
    engine::GameObject* floorLayer = engine::GameObject::Create("FloorLayer");
    std::uniform_real_distribution<float> pos(-2000, 2000);
    for (int i = 0; i < kObjects; ++i) {
      bool floor = i < kFloors;
      engine::GameObject* go = engine::GameObject::Create("o", floor ? floorLayer : nullptr);
      go->SetLocalPosition({pos(rng), pos(rng), 0});
      // For the movers, i % 10 gives 150 objects of type 7, 150 of type 5 and 1,200 of type 6.
      int type = floor ? 9 : (i % 10 == 0 ? 7 : i % 10 == 1 ? 5 : 6);
      // 37 and 500 share no factor, so each floor gets its own cell index from 0 to 499; floor 14
      // gets 518 % 500 = 18. Movers pass -1.
      m->AddToDynamicSortLayer(go->transform(), type, floor ? (i * 37) % kFloors : -1, 0);
      if (!floor) movers.push_back(go);
    }
  }
  // Shifts add up from call to call, since each starts at the current position. Floors are not in
  // movers and stay put.
  void Jitter() {
    std::uniform_real_distribution<float> d(-3, 3);
    for (auto* go : movers) {
      auto p = go->localPosition();
      go->SetLocalPosition({p.x + d(rng), p.y + d(rng), 0});
    }
  }
};

World& W() {
  static World w;
  return w;
}

void BM_SortDisplayObjects(benchmark::State& state) {
  World& w = W();
  for (auto _ : state) {
    // Moving the objects happens with the clock stopped, so only the sort is timed.
    state.PauseTiming();
    w.Jitter();
    state.ResumeTiming();
    FightMgr::Inst()->SortDisplayObjects();
  }
}
BENCHMARK(BM_SortDisplayObjects)->Unit(benchmark::kMicrosecond);

using Key = std::tuple<int, int, float, float, int, int>;

void BM_StdSortOfKeys(benchmark::State& state) {
  World& w = W();
  std::vector<Key> keys;
  for (auto _ : state) {
    state.PauseTiming();
    w.Jitter();
    keys.clear();
    for (auto& r : FightMgr::Inst()->sortList()) {
      auto p = r->transform->localPosition();
      int group = r->type == DynamicSortDisplayObjectType::Floor ? 2 : 1;
      // Tuples compare from left to right: floors (group 2) come after the rest, skill effects
      // after the others of their group, then higher y first, as -10 sorts before -5, then higher
      // x. Type and the cell index or instance ID break ties.
      keys.emplace_back(group, r->type == DynamicSortDisplayObjectType::SkillEffect, -p.y, -p.x,
                        static_cast<int>(r->type), group == 2 ? r->cellIndex : r->instanceID);
    }
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_StdSortOfKeys)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(argc, argv, {{"BM_SortDisplayObjects", "BM_StdSortOfKeys"}});
}
