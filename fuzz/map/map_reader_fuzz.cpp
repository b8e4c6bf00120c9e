// Arbitrary text through the map reader and the unpacker. Only the two
// named errors may come out; the cell limit is kept small so hostile sizes
// and ranges are checked for cost as well as for memory safety.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/battle/map/map_json.h"
#include "src/battle/map/map_utility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  GameConfig::Ref<GameConfig::MapConfig> map;
  try {
    map = GameConfig::ReadMapConfig(text);
  } catch (const GameConfig::MapFormatError&) {
    return 0;
  }
  try {
    auto out = GameConfig::MapUtility::UnpackMapConfigIntoNew(*map, 1 << 16);
    // Every cell gets a record of its own.
    if (static_cast<int64_t>(out->CellList->size()) != int64_t{map->SizeX} * map->SizeY) __builtin_trap();
    for (const auto& cell : *out->CellList) {
      if (!cell) __builtin_trap();
      if (!cell->DataEqual(*cell->Clone())) __builtin_trap();
    }
  } catch (const GameConfig::MapDataError&) {
  }
  return 0;
}
