// One map cell as drawn: up to four UI images (floor, ornament, carpet,
// mist), each a child of its type's layer, placed on the cell's centre; the
// table rows shown per type; the walkability marker.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/tasks/task.h"
#include "src/battle/map/map_config.h"
#include "src/config/config_items.h"

class MapCell {
 public:
  using CellOffset = LevelEditor::Setting::CellOffset;

  /// Layer order, lowest first (the layers are made in this order).
  static const std::map<EditorCellType, int>& CellTypeSortingOrder();
  static const std::vector<EditorCellType>& CellSiblingIndexOrder();
  /// Showing a key type removes the listed types from the cell.
  static const std::map<EditorCellType, std::vector<EditorCellType>>& CellTypeCoverRelation();
  /// The types the map draws, as a mask of their numbers' bits.
  static constexpr int kDrawnTypeMask = 198;
  static bool IsDrawnType(EditorCellType t) { return (kDrawnTypeMask >> static_cast<int>(t) & 1) != 0; }

  int index = -1;
  int x = -1, y = -1;
  float cellSize = 1;
  engine::Vector2 top, bottom, left, right, center;
  engine::Handle<engine::GameObject> walkUI;

  const std::map<EditorCellType, const EditorBaseConfigItem*>& TypeConfigDict() const { return type_config_; }
  const std::map<EditorCellType, bool>& TypeFlipDict() const { return type_flip_; }
  const std::map<EditorCellType, engine::Handle<engine::Image>>& TypeImageDict() const { return type_image_; }

  MapCell() = default;
  ~MapCell();
  MapCell(const MapCell&) = delete;
  MapCell& operator=(const MapCell&) = delete;

  void InitImages() {}
  /// Shows the row in its type's image; a row already shown changes nothing.
  void SetEditorConfigSync(const EditorBaseConfigItem* config, bool flip,
                           const std::shared_ptr<CellOffset>& cellOffset);
  /// The same; true when the cell changed.
  engine::Task<bool> SetEditorConfigAsync(const EditorBaseConfigItem* config, bool flip,
                                          std::shared_ptr<CellOffset> cellOffset);
  void SetSprite(engine::Image* image, std::shared_ptr<engine::Sprite> sprite,
                 const EditorBaseConfigItem* config, bool flip,
                 const std::shared_ptr<CellOffset>& cellOffset);
  bool DeleteEditorConfig(EditorCellType type);
  bool ClearEditorConfig();
  const EditorBaseConfigItem* GetTypeConfig(EditorCellType type) const;
  /// The cell's own image of the type; with ifNullThenCreate one is made under
  /// the type's layer. Throws MapLayerError when the type has no layer.
  engine::Image* GetTypeImage(EditorCellType type, bool ifNullThenCreate);
  void Reset(bool destroy);
  void SetActive(bool value);
  void ShowCanWalkView(bool canWalk);

 private:
  bool ApplyConfig(const EditorBaseConfigItem* config, bool flip,
                   const std::shared_ptr<CellOffset>& cellOffset);

  std::map<EditorCellType, const EditorBaseConfigItem*> type_config_;
  std::map<EditorCellType, bool> type_flip_;
  std::map<EditorCellType, engine::Handle<engine::Image>> type_image_;
};
