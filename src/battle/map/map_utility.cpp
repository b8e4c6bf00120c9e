// Unpacking. The authored list is walked from first to last and each cell
// keeps the first record that names it, which is what a last-to-first walk
// with overwriting gives. Ranges are clipped to the grid, and a "next
// unassigned cell" forest lets every range skip cells already taken, so the
// work is about cells + records + ranges however the ranges overlap or how
// far they reach. The cell count is formed in 64 bits and bounded before
// anything is allocated.
#include "src/battle/map/map_utility.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "src/shell/game_settings.h"

namespace GameConfig {
namespace {

// Smallest unassigned index >= k (n when none), halving paths on the way.
uint32_t NextFree(std::vector<uint32_t>& next, uint32_t k) {
  while (next[k] != k) {
    next[k] = next[next[k]];
    k = next[k];
  }
  return k;
}

}  // namespace

engine::Vector2 MapUtility::GetTwoLineIntersect(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                                engine::Vector2 p3) {
  float a1 = p1.y - p0.y, b1 = p0.x - p1.x, c1 = a1 * p0.x + b1 * p0.y;
  float a2 = p3.y - p2.y, b2 = p2.x - p3.x, c2 = a2 * p2.x + b2 * p2.y;
  float d = a1 * b2 - b1 * a2;
  return {(b2 * c1 - b1 * c2) / d, (a1 * c2 - a2 * c1) / d};
}

void MapUtility::Vector2Rotate(engine::Vector2& v, float euler) {
  // The angle is turned to radians in single precision, as the grid files expect.
  float rad = euler * 0.01745329f;
  float c = std::cos(rad), s = std::sin(rad);
  float x = c * v.x - s * v.y;
  float y = s * v.x + c * v.y;
  v = {x, y};
}

const std::map<EditorCellType, std::string>& MapUtility::CellTypeNameEN() {
  static const std::map<EditorCellType, std::string> names{
      {EditorCellType::Floor, "Floor"},     {EditorCellType::Ornament, "Ornament"},
      {EditorCellType::Monster, "Monster"}, {EditorCellType::Npc, "Npc"},
      {EditorCellType::Trap, "Trap"},       {EditorCellType::Carpet, "Carpet"},
      {EditorCellType::Mist, "Mist"}};
  return names;
}

const std::string& MapUtility::GetCellTypeNameEN(EditorCellType type) { return CellTypeNameEN().at(type); }

int MapUtility::GetCellTypeTotalNumber() {
  static const int count = static_cast<int>(CellTypeNameEN().size());
  return count;
}

int64_t MapUtility::MaxCells() { return BuildConfig::GetInt("MapMaxCells", kDefaultMaxCells); }

Ref<MapConfig> MapUtility::UnpackMapConfigIntoNew(const Ref<MapConfig>& source) {
  if (!source) throw MapDataError("map unpack: no map");
  return UnpackMapConfigIntoNew(*source, MaxCells());
}

Ref<MapConfig> MapUtility::UnpackMapConfigIntoNew(const MapConfig& source, int64_t max_cells) {
  auto map = std::make_shared<MapConfig>();
  map->Name = source.Name;
  map->Origin = source.Origin;
  map->Angle = source.Angle;
  map->RotationEuler = source.RotationEuler;
  map->CellSize = source.CellSize;
  map->SizeX = source.SizeX;
  map->SizeY = source.SizeY;
  map->GlobalTriggerList = source.GlobalTriggerList;

  if (source.SizeX < 0 || source.SizeY < 0)
    throw MapDataError("map unpack: negative size " + std::to_string(source.SizeX) + " x " +
                       std::to_string(source.SizeY));
  const int64_t n = int64_t{source.SizeX} * int64_t{source.SizeY};
  // Keeps the index arithmetic below in 32 bits whatever the setting says.
  max_cells = std::min<int64_t>(max_cells, std::numeric_limits<uint32_t>::max() - 1);
  if (n > max_cells)
    throw MapDataError("map unpack: " + std::to_string(n) + " cells exceed the limit of " +
                       std::to_string(max_cells));
  if (!source.CellList) throw MapDataError("map unpack: CellList is null");
  const auto& cells = *source.CellList;
  auto& out = *map->CellList;
  out.reserve(static_cast<size_t>(n));

  if (static_cast<int64_t>(cells.size()) == n) {
    for (size_t i = 0; i < cells.size(); ++i) {
      if (!cells[i]) throw MapDataError("map unpack: CellList[" + std::to_string(i) + "] is null");
      out.push_back(cells[i]->Clone());
    }
    return map;
  }

  const auto count = static_cast<uint32_t>(n);  // n <= max_cells, far below 2^32
  std::vector<const CellConfig*> table(count, nullptr);
  std::vector<uint32_t> next(count + 1);
  for (uint32_t k = 0; k <= count; ++k) next[k] = k;
  auto take = [&](uint32_t k, const CellConfig* record) {
    table[k] = record;
    next[k] = k + 1;
  };

  for (size_t i = 0; i < cells.size(); ++i) {
    const CellConfig* record = cells[i].get();
    auto where = [i] { return "map unpack: CellList[" + std::to_string(i) + "]"; };
    if (!record) throw MapDataError(where() + " is null");
    if (!record->CellIndexs) throw MapDataError(where() + ".CellIndexs is null");
    for (int32_t index : *record->CellIndexs) {
      if (index >= 0 && index < n && table[static_cast<uint32_t>(index)] == nullptr)
        take(static_cast<uint32_t>(index), record);
    }
    if (!record->CellIndexRanges) continue;
    for (size_t r = 0; r < record->CellIndexRanges->size(); ++r) {
      const auto& range = (*record->CellIndexRanges)[r];
      if (!range || range->size() < 2)
        throw MapDataError(where() + ".CellIndexRanges[" + std::to_string(r) +
                           "] has fewer than two numbers");
      int64_t first = std::max<int64_t>((*range)[0], 0);
      int64_t last = std::min<int64_t>((*range)[1], n - 1);
      if (first > last) continue;
      for (uint32_t k = NextFree(next, static_cast<uint32_t>(first)); k <= last; k = NextFree(next, k + 1))
        take(k, record);
    }
  }

  for (uint32_t k = 0; k < count; ++k)
    out.push_back(table[k] ? table[k]->Clone() : std::make_shared<CellConfig>());
  return map;
}

}  // namespace GameConfig
