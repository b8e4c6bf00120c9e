// Reading the map-file records from JSON. Member names match without regard
// to ASCII case, unknown members are skipped, absent members keep their
// defaults and null sets a record, list, table or string to null.
#pragma once

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/battle/map/map_config.h"

namespace GameConfig {

/// The text is not a map file of the expected shape; the message names the
/// member ("CellList[3].CellIndexs[0]: ...").
class MapFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Parses a map file (UTF-8, a byte-order mark allowed). Throws MapFormatError.
Ref<MapConfig> ReadMapConfig(std::string_view text);
/// Reads a parsed document; member order of the tables is the document's.
Ref<MapConfig> MapConfigFromJson(const nlohmann::ordered_json& doc);

/// Parses a map collection file (map name -> map). Throws MapFormatError.
Ref<MapCollectionConfig> ReadMapCollectionConfig(std::string_view text);

}  // namespace GameConfig
