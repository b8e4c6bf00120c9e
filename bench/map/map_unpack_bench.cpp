// Unpacking a 256 x 256 map described by 50 records with index ranges, and
// reading the same map from its JSON text. Allocations are counted by a
// replaced global operator new to give the bytes each unpacked cell costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "src/battle/map/map_json.h"
#include "src/battle/map/map_utility.h"

namespace {

std::atomic<size_t> g_allocated{0};

}  // namespace

// GCC cannot see that the replaced new and delete below are a pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
  g_allocated.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace GameConfig;

constexpr int kSide = 256;
constexpr int kRecords = 50;

// Bands of rows: record r covers rows [r * 5, r * 5 + 6) by one range per
// row (overlapping its neighbour), plus a few single indices and an
// ornament with an offset, a trigger and a portal now and then.
MapConfig MakeMap() {
  MapConfig map;
  map.Name = "bench";
  map.SizeX = kSide;
  map.SizeY = kSide;
  map.CellSize = 1;
  for (int r = 0; r < kRecords; ++r) {
    auto cell = std::make_shared<CellConfig>();
    cell->Content->Set(EditorCellType::Floor, 1000 + r);
    if (r % 3 == 0) {
      cell->Content->Set(EditorCellType::Ornament, 2000 + r);
      auto off = std::make_shared<CellOffset>();
      off->Offset = {0.5f, 0.1f};
      cell->ContentOffset->Set(EditorCellType::Ornament, off);
      cell->ContentFlip->Set(EditorCellType::Ornament, r % 2 == 0);
    }
    if (r % 7 == 0) cell->TriggerList->push_back(std::make_shared<TriggerConfig>(TriggerConfig{r, 1, true}));
    if (r % 10 == 0) cell->Portal = std::make_shared<PortalConfig>(PortalConfig{1, r, 2});
    for (int row = r * 5; row < r * 5 + 6 && row < kSide; ++row)
      cell->CellIndexRanges->push_back(
          std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{row * kSide, row * kSide + kSide - 1}));
    for (int k = 0; k < 4; ++k) cell->CellIndexs->push_back((r * 7919 + k * 104729) % (kSide * kSide));
    map.CellList->push_back(cell);
  }
  return map;
}

bool SameMap(const MapConfig& a, const MapConfig& b) {
  if (a.CellList->size() != b.CellList->size()) return false;
  for (size_t i = 0; i < a.CellList->size(); ++i) {
    const auto& x = *(*a.CellList)[i];
    const auto& y = *(*b.CellList)[i];
    if (!x.DataEqual(y) || *x.CellIndexs != *y.CellIndexs) return false;
    if (x.CellIndexRanges->size() != y.CellIndexRanges->size()) return false;
    for (size_t r = 0; r < x.CellIndexRanges->size(); ++r)
      if (*(*x.CellIndexRanges)[r] != *(*y.CellIndexRanges)[r]) return false;
  }
  return true;
}

void BM_UnpackMap(benchmark::State& state) {
  MapConfig map = MakeMap();
  size_t bytes = 0;
  for (auto _ : state) {
    size_t before = g_allocated.load(std::memory_order_relaxed);
    auto out = MapUtility::UnpackMapConfigIntoNew(map, MapUtility::kDefaultMaxCells);
    bytes = g_allocated.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(out);
  }
  const double cells = double(kSide) * kSide;
  state.counters["cells"] = cells;
  state.counters["bytes_per_cell"] = double(bytes) / cells;
  state.counters["ns_per_cell"] = benchmark::Counter(
      cells * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnpackMap)->Unit(benchmark::kMillisecond);

// The same map as a file: read, then unpack.
void BM_ReadAndUnpackMap(benchmark::State& state) {
  MapConfig map = MakeMap();
  nlohmann::ordered_json doc = {{"Name", "bench"},
                                {"SizeX", kSide},
                                {"SizeY", kSide},
                                {"CellSize", 1},
                                {"CellList", nlohmann::ordered_json::array()}};
  auto vec = [](engine::Vector2 v) { return nlohmann::ordered_json{{"x", v.x}, {"y", v.y}}; };
  for (const auto& c : *map.CellList) {
    nlohmann::ordered_json cell = {{"CellIndexs", *c->CellIndexs}};
    auto ranges = nlohmann::ordered_json::array();
    for (const auto& r : *c->CellIndexRanges) ranges.push_back(*r);
    cell["CellIndexRanges"] = ranges;
    auto content = nlohmann::ordered_json::object();
    for (const auto& [k, v] : *c->Content) content[std::to_string(static_cast<int>(k))] = v;
    cell["Content"] = content;
    auto offsets = nlohmann::ordered_json::object();
    for (const auto& [k, v] : *c->ContentOffset)
      offsets[std::to_string(static_cast<int>(k))] = {{"Offset", vec(v->Offset)}, {"Scale", vec(v->Scale)}};
    cell["ContentOffset"] = offsets;
    auto flips = nlohmann::ordered_json::object();
    for (const auto& [k, v] : *c->ContentFlip) flips[std::to_string(static_cast<int>(k))] = v;
    cell["ContentFlip"] = flips;
    auto triggers = nlohmann::ordered_json::array();
    for (const auto& t : *c->TriggerList)
      triggers.push_back({{"ID", t->ID}, {"Owner", t->Owner}, {"Enabled", t->Enabled}});
    cell["TriggerList"] = triggers;
    if (c->Portal)
      cell["Portal"] = {{"Type", c->Portal->Type},
                        {"MoveCellIndex", c->Portal->MoveCellIndex},
                        {"MoveLevelID", c->Portal->MoveLevelID}};
    doc["CellList"].push_back(cell);
  }
  const std::string text = doc.dump();
  // Both cases must do the same work: the file holds every member the
  // unpack reads from the built map.
  if (!SameMap(*ReadMapConfig(text), map)) {
    state.SkipWithError("the JSON map differs from the built one");
    return;
  }
  for (auto _ : state) {
    auto out = MapUtility::UnpackMapConfigIntoNew(*ReadMapConfig(text), MapUtility::kDefaultMaxCells);
    benchmark::DoNotOptimize(out);
  }
  state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_ReadAndUnpackMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
