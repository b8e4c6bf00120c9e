// Turning an authored map into one cell record per cell.
#pragma once

#include <cstdint>
#include <map>
#include <string>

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

  /// Intersection of the line p0-p1 with the line p2-p3; parallel lines give
  /// infinite or undefined coordinates.
  static engine::Vector2 GetTwoLineIntersect(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 p2,
                                             engine::Vector2 p3);
  /// Rotates v counter-clockwise by euler degrees, in place.
  static void Vector2Rotate(engine::Vector2& v, float euler);
  /// The English names of the cell types (None left out), in the order the
  /// map visits the types.
  static const std::map<EditorCellType, std::string>& CellTypeNameEN();
  /// Throws std::out_of_range for a type without a name (None).
  static const std::string& GetCellTypeNameEN(EditorCellType type);
  static int GetCellTypeTotalNumber();
};

}  // namespace GameConfig
