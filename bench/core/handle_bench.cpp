// Handle access: the stored, type-checked pointer with a generation check,
// against resolving the slot and a dynamic_cast on every access (what a
// handle to a derived component type used to do).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/application.h"
#include "engine/core/scene.h"

namespace {

struct Base : engine::Component {};
struct Middle : Base {};
struct Leaf : Middle {
  int value = 1;
};

struct World {
  std::vector<engine::Handle<Leaf>> handles;
  World() {
    engine::Application::Get().Reset();
    for (int i = 0; i < 1000; ++i) handles.emplace_back(engine::GameObject::Create()->AddComponent<Leaf>());
  }
  ~World() { engine::Application::Get().Reset(); }
};

void BM_HandleGet(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    int sum = 0;
    for (auto& h : w.handles) sum += h->value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.handles.size()));
}
BENCHMARK(BM_HandleGet);

void BM_ResolveAndDynamicCast(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    int sum = 0;
    for (auto& h : w.handles) sum += dynamic_cast<Leaf*>(engine::detail::ResolveComponent(h.id()))->value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.handles.size()));
}
BENCHMARK(BM_ResolveAndDynamicCast);

// What every object pays for its transform component.
void BM_CreateAndDestroyObject(benchmark::State& state) {
  engine::Application::Get().Reset();
  for (auto _ : state) {
    auto* go = engine::GameObject::Create("go");
    go->SetLocalPosition({1, 2, 3});
    engine::GameObject::Destroy(go);
  }
}
BENCHMARK(BM_CreateAndDestroyObject);

}  // namespace

BENCHMARK_MAIN();
