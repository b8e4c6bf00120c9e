// The cell components of the earlier map: a cell was an object carrying one
// component per content kind, each with a UI image and a legacy content
// record. Kept for the script only; no native code adds or calls them.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/tasks/task.h"
#include "src/battle/map/game_map.h"

enum class MapCellType { None = 0, Floor = 1, Ornamental = 2, Monster = 3, Npc = 4, Trap = 5 };

/// A cell component's operation that needs its content record found none.
class CellConfigMissingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A cell component's operation that needs its UI image found none.
class CellImageMissingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A cell whose floor, ornament or life component is missing.
class CellPartMissingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BaseCom : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "BaseCom"; }

  int32_t beOccupiedIndex = -1;
  engine::Handle<engine::Image> img;
  std::shared_ptr<GameMap::EditorBaseConfig> config;

  /// Clears the image's override sprite.
  void SetNull();
  /// Shows "Cell/<icon>.png"; true also when no texture came (the image
  /// stays as it was). Without a record it fails once the sprite and size
  /// are set; false when this component is destroyed during the load.
  engine::Task<bool> ChangeImg(std::string icon);
  /// Shows the record's icon, mirrored when the record says so; false
  /// without a record, without a texture, or when destroyed during the load.
  engine::Task<bool> SetImg();

  /// The sprite of a whole cell texture: centred pivot, 100 pixels a unit.
  static std::shared_ptr<engine::Sprite> MakeSprite(const std::shared_ptr<engine::Texture2D>& texture);
  static std::string TextureLocation(const std::string& icon) { return "Cell/" + icon + ".png"; }

 private:
  engine::Image* Image(const char* what) const;
  /// Override sprite and size from the texture, on the live image.
  engine::Image* ShowTexture(const std::shared_ptr<engine::Texture2D>& texture, const char* what);
};

class FloorCellCom : public BaseCom {
 public:
  std::string TypeName() const override { return "FloorCellCom"; }
};

class OrnamentaCom : public BaseCom {
 public:
  std::string TypeName() const override { return "OrnamentaCom"; }
};

class MonsterCom : public BaseCom {
 public:
  std::string TypeName() const override { return "MonsterCom"; }
};

class TrapCom : public BaseCom {
 public:
  std::string TypeName() const override { return "TrapCom"; }
};

class LifeCom : public BaseCom {
 public:
  std::string TypeName() const override { return "LifeCom"; }

  std::vector<int32_t> beOccupieds;
};

class BaseCellCom : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "BaseCellCom"; }

  int32_t x = 0, y = 0, index = 0;
  engine::Handle<engine::Text> text;
  engine::Handle<engine::Image> image;
};

class TriggerCom : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "TriggerCom"; }

  MapCellType owner = MapCellType::None;
  /// The script's `id`: a field of that name would hide the component's id().
  int32_t triggerId = 0;
};

class CellCom : public engine::Behaviour {
 public:
  std::string TypeName() const override { return "CellCom"; }

  engine::Handle<BaseCellCom> baseCell;
  engine::Handle<FloorCellCom> floor;
  engine::Handle<OrnamentaCom> orn;
  engine::Handle<LifeCom> life;
  engine::Handle<TriggerCom> trigger;
  engine::Handle<engine::Text> GMText;

  /// Hands the record to the part of its type: 3, 4, 5 to life, 2 to the
  /// ornament, 1 to the floor; other types change nothing.
  void SetConfig(std::shared_ptr<GameMap::EditorBaseConfig> config);
  /// Whether the topmost content with a record lets units enter (life,
  /// then ornament, then floor); false when none has a record.
  bool GetBeOccupied();
  /// Draws the floor, then the ornament, each when it has a record; true
  /// whatever they answered, false when this cell is destroyed meanwhile.
  engine::Task<bool> SetImg(float plus);
  void showXY() {}

 private:
  void CheckParts(const char* what) const;
};
