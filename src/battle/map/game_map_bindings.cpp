// Script bindings of the earlier map model (plain records with fields).
// Lists cross as arrays (copies of the list; the records stay shared).
#include "engine/js/bindings.h"
#include "src/battle/map/game_map.h"

using namespace GameMap;

// These records cannot stand in for the rows MapCell shows, which are EditorBaseConfigItem. The
// type field is a bare number, and nothing here checks that it names a cell type.
ENGINE_JS_CLASS(EditorBaseConfig, "EditorBaseConfig") {
  c.Constructor<>();
  c.Property("id", &EditorBaseConfig::id);
  c.Property("icon", &EditorBaseConfig::icon);
  c.Property("cellX", &EditorBaseConfig::cellX);
  c.Property("cellY", &EditorBaseConfig::cellY);
  c.Property("offsetX", &EditorBaseConfig::offsetX);
  c.Property("offsetY", &EditorBaseConfig::offsetY);
  c.Property("type", &EditorBaseConfig::type);
  c.Property("noEntry", &EditorBaseConfig::noEntry);
  c.Property("isFlip", &EditorBaseConfig::isFlip);
}

ENGINE_JS_CLASS(TriggerData, "TriggerData") {
  c.Constructor<>();
  c.Property("owner", &TriggerData::owner);
  c.Property("id", &TriggerData::id);
}

ENGINE_JS_CLASS(PortalData, "PortalData") {
  // There is no default constructor, so script must pass all four values. They share one type, so
  // a swapped pair goes unnoticed: (12, 1, 30, 2) means cellId 12, type 1, movePosId 30, moveMapId
  // 2.
  c.Constructor<int32_t, int32_t, int32_t, int32_t>();
  c.Property("cellId", &PortalData::cellId);
  c.Property("type", &PortalData::type);
  c.Property("movePosId", &PortalData::movePosId);
  c.Property("moveMapId", &PortalData::moveMapId);
}

ENGINE_JS_CLASS(BubbleData, "BubbleData") {
  // The constructor does not take ownerId, which is 0 on a new record.
  c.Constructor<int32_t, int32_t, int32_t>();
  c.Property("cellId", &BubbleData::cellId);
  c.Property("ownerType", &BubbleData::ownerType);
  c.Property("id", &BubbleData::id);
  c.Property("ownerId", &BubbleData::ownerId);
}

// Not a type of the script table: the elements of MapData.cellList.
ENGINE_JS_CLASS(CellData, "CellData") {
  c.Constructor<>();
  c.Property("x", &CellData::x);
  c.Property("y", &CellData::y);
  c.Property("index", &CellData::index);
  // These five start as null, so script must test them before reading a field. One record may be
  // shared by several cells, and an edit then shows in all of them.
  c.Property("floorId", &CellData::floorId);
  c.Property("OrnId", &CellData::OrnId);
  c.Property("TrapId", &CellData::TrapId);
  c.Property("MonsterId", &CellData::MonsterId);
  c.Property("NPCId", &CellData::NPCId);
  c.Property("floorBeOcIndex", &CellData::floorBeOcIndex);
  c.Property("ornBeOcIndex", &CellData::ornBeOcIndex);
  c.Property("trapBeOcIndex", &CellData::trapBeOcIndex);
  c.Property("monsterBeOcIndex", &CellData::monsterBeOcIndex);
  c.Property("npcBeOcIndex", &CellData::npcBeOcIndex);
  // Trigger, bubble and portal values are stored as plain numbers, not as links to TriggerData,
  // BubbleData or PortalData. Editing such a record leaves the cell as it was.
  c.Property("triggerOwner", &CellData::triggerOwner);
  c.Property("triggerId", &CellData::triggerId);
  c.Property("bubbleOwner", &CellData::bubbleOwner);
  c.Property("bubbleId", &CellData::bubbleId);
  c.Property("portalType", &CellData::portalType);
  c.Property("portalMovePosId", &CellData::portalMovePosId);
  c.Property("portalMoveMapId", &CellData::portalMoveMapId);
}

ENGINE_JS_CLASS(MapData, "MapData") {
  c.Constructor<>();
  c.Property("fileName", &MapData::fileName);
  c.Property("width", &MapData::width);
  c.Property("height", &MapData::height);
  c.Property("cellWidth", &MapData::cellWidth);
  c.Property("cellHeight", &MapData::cellHeight);
  // Pushing to the array read from here changes only that copy; the whole array has to be assigned
  // back. Editing a field of an element does reach the stored record.
  c.Property("triggerList", &MapData::triggerList);
  c.Property("cellList", &MapData::cellList);
}
