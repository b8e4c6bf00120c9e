// The earlier map model, kept for the script: plain records with public
// fields. No native code reads, creates or writes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameMap {

/// A legacy cell content row (not the configuration table's row).
struct EditorBaseConfig {
  int32_t id = 0;
  int32_t icon = 0;
  int32_t cellX = 0;
  int32_t cellY = 0;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  int32_t type = 0;  // an EditorCellType number
  bool noEntry = false;
  bool isFlip = false;
};

struct TriggerData {
  int32_t owner = 0;
  int32_t id = 0;
};

struct PortalData {
  PortalData(int32_t cellId, int32_t type, int32_t movePosId, int32_t moveMapId)
      : cellId(cellId), type(type), movePosId(movePosId), moveMapId(moveMapId) {}

  int32_t cellId;
  int32_t type;
  int32_t movePosId;
  int32_t moveMapId;
};

struct BubbleData {
  /// `ownerId` stays 0.
  BubbleData(int32_t cellId, int32_t ownerType, int32_t id) : cellId(cellId), ownerType(ownerType), id(id) {}

  int32_t cellId;
  int32_t ownerType;
  int32_t id;
  int32_t ownerId = 0;
};

struct CellData {
  int32_t x = 0;
  int32_t y = 0;
  int32_t index = 0;
  std::shared_ptr<EditorBaseConfig> floorId;
  std::shared_ptr<EditorBaseConfig> OrnId;
  std::shared_ptr<EditorBaseConfig> TrapId;
  std::shared_ptr<EditorBaseConfig> MonsterId;
  std::shared_ptr<EditorBaseConfig> NPCId;
  int32_t floorBeOcIndex = 0;
  int32_t ornBeOcIndex = 0;
  int32_t trapBeOcIndex = 0;
  int32_t monsterBeOcIndex = 0;
  int32_t npcBeOcIndex = 0;
  int32_t triggerOwner = 0;
  int32_t triggerId = 0;
  int32_t bubbleOwner = 0;
  int32_t bubbleId = 0;
  int32_t portalType = 0;
  int32_t portalMovePosId = 0;
  int32_t portalMoveMapId = 0;
};

struct MapData {
  std::string fileName;
  int32_t width = 0;
  int32_t height = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  std::vector<std::shared_ptr<TriggerData>> triggerList;
  std::vector<std::shared_ptr<CellData>> cellList;
};

}  // namespace GameMap
