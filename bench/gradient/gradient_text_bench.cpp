// A loot burst rebuilds many name labels in one frame. The gradient effect
// on a 200-character label (2 and 4 stops) against copying the same
// vertices through the builder without the effect; both times and the
// ratios are printed.
#include <string>

#include "bench/support/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/render/text.h"
#include "src/shell/gradient_text_effect.h"

namespace {

constexpr int kCharacters = 200;

/// The label's plain mesh, ready to be handed to the effect again and again.
struct Label {
  engine::Text* text = nullptr;
  GradientTextEffect* effect = nullptr;
  std::vector<engine::UIVertex> plain;
  engine::VertexHelper vh;

  explicit Label(int stops) {
    engine::Application::Get().Reset();
    engine::GameObject* go = engine::GameObject::Create("Label");
    text = go->AddComponent<engine::Text>();
    text->SetText(std::string(kCharacters, 'x'));
    text->SetColor({1, 1, 1, 1});
    plain = text->vertices();  // before the effect joins
    effect = go->AddComponent<GradientTextEffect>();
    std::vector<engine::Color> colors;
    for (int i = 0; i < stops; ++i) colors.push_back({i % 2 ? 0.f : 1.f, 0.5f, i % 2 ? 1.f : 0.f, 1});
    effect->SetStops(colors);
    vh.Reserve(plain.size() * static_cast<size_t>(stops));
  }
  void Fill() {
    vh.Clear();
    for (size_t i = 0; i < plain.size(); i += 4) {
      const engine::UIVertex quad[4] = {plain[i], plain[i + 1], plain[i + 2], plain[i + 3]};
      vh.AddUIVertexQuad(quad);
    }
  }
};

void BM_ModifyMesh(benchmark::State& state) {
  Label label(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    label.Fill();
    label.effect->ModifyMesh(label.vh);
    benchmark::DoNotOptimize(label.vh.vertices().data());
  }
  state.counters["vertices"] = static_cast<double>(label.vh.currentVertCount());
}
BENCHMARK(BM_ModifyMesh)->Arg(2)->Arg(4);

// The same vertices through the builder, read and re-added as the effect
// does, without the bands.
void BM_CopyThroughBuilder(benchmark::State& state) {
  Label label(2);
  std::vector<engine::UIVertex> scratch(label.plain.size());
  for (auto _ : state) {
    label.Fill();
    const int n = label.vh.currentVertCount();
    for (int i = 0; i < n; ++i) label.vh.PopulateUIVertex(scratch[static_cast<size_t>(i)], i);
    label.vh.Clear();
    for (int i = 0; i < n; i += 4) {
      const engine::UIVertex quad[4] = {scratch[static_cast<size_t>(i)], scratch[static_cast<size_t>(i + 1)],
                                        scratch[static_cast<size_t>(i + 2)],
                                        scratch[static_cast<size_t>(i + 3)]};
      label.vh.AddUIVertexQuad(quad);
    }
    benchmark::DoNotOptimize(label.vh.vertices().data());
  }
}
BENCHMARK(BM_CopyThroughBuilder);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"BM_ModifyMesh/2", "BM_CopyThroughBuilder"}, {"BM_ModifyMesh/4", "BM_CopyThroughBuilder"}});
}
