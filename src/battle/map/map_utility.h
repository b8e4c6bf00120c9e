// Turning an authored map into one cell record per cell.
#pragma once

#include <cstdint>

#include "src/battle/map/map_config.h"

namespace GameConfig {

class MapUtility {
 public:
  /// Default for the "MapMaxCells" build setting: the most cells a map may have.
  static constexpr int64_t kDefaultMaxCells = int64_t{1} << 20;

  /// A new map with exactly SizeX x SizeY cell records in index order, each a
  /// clone. A list of exactly that many records is taken in order; otherwise
  /// each cell takes the first record naming it by index or range, or a
  /// default record. The new map shares the source's GlobalTriggerList.
  /// Throws MapDataError for a null list or record, a range of fewer than two
  /// numbers, or a size that is negative or above the "MapMaxCells" limit.
  static Ref<MapConfig> UnpackMapConfigIntoNew(const Ref<MapConfig>& source);
  /// The same with an explicit cell limit.
  static Ref<MapConfig> UnpackMapConfigIntoNew(const MapConfig& source, int64_t max_cells);

  /// The configured cell limit ("MapMaxCells").
  static int64_t MaxCells();
};

}  // namespace GameConfig
