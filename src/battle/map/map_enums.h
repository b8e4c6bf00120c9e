// Walkability of a map cell, an integer in the map file. The content kinds
// (`EditorCellType`) are those of the configuration tables.
#pragma once

#include <cstdint>

#include "src/config/config_enums.h"

enum class EditorCellPassType : int32_t {
  None = 0,
  Walkable = 1,
};
