/*
 * Shows table rows as images in one map cell, with one row and one image per cell type. Both
 * setters go through ApplyConfig, which records the row, gets or makes the image, takes its sprite
 * from MapMgr's cache, places it, removes covered types and hands the image to FightMgr for depth
 * sorting. MapMgr's layers and the cell's center must be set before a row is shown. Rows are held
 * as raw pointers, so the table must outlive their use here. Images are held by handle and may
 * vanish with their layer, so each use checks them first.
 */
#include "src/battle/map/map_cell.h"

#include <cmath>
#include <string>

#include "engine/render/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "src/battle/fight/fight_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/battle/map/map_utility.h"

// The numbers follow the sequence in CellSiblingIndexOrder, and the two must be changed together.
// Walking this map goes by enum value, not by these numbers; the vector gives the walk in drawing
// order.
const std::map<EditorCellType, int>& MapCell::CellTypeSortingOrder() {
  static const std::map<EditorCellType, int> order{{EditorCellType::Floor, 1}, {EditorCellType::Carpet, 2},
                                                   {EditorCellType::Trap, 3},  {EditorCellType::Ornament, 4},
                                                   {EditorCellType::Npc, 5},   {EditorCellType::Monster, 6},
                                                   {EditorCellType::Mist, 7}};
  return order;
}

const std::vector<EditorCellType>& MapCell::CellSiblingIndexOrder() {
  static const std::vector<EditorCellType> order{
      EditorCellType::Floor, EditorCellType::Carpet,  EditorCellType::Trap, EditorCellType::Ornament,
      EditorCellType::Npc,   EditorCellType::Monster, EditorCellType::Mist};
  return order;
}

// The relation is written in both directions, so whichever of Monster and Npc is shown last drives
// out the other.
const std::map<EditorCellType, std::vector<EditorCellType>>& MapCell::CellTypeCoverRelation() {
  static const std::map<EditorCellType, std::vector<EditorCellType>> cover{
      {EditorCellType::Monster, {EditorCellType::Npc}}, {EditorCellType::Npc, {EditorCellType::Monster}}};
  return cover;
}

MapCell::~MapCell() = default;

bool MapCell::ApplyConfig(const EditorBaseConfigItem* config, bool flip,
                          const std::shared_ptr<CellOffset>& cellOffset) {
  if (!config) throw std::invalid_argument("MapCell.SetEditorConfig: config is null");
  EditorCellType t = config->Type();
  auto it = type_config_.find(t);
  // Only the Id is compared. If row 12 is shown unflipped and asked for again with flip, the
  // result is false and the image stays unflipped.
  if (it != type_config_.end() && it->second && it->second->Id() == config->Id()) return false;
  type_config_[t] = config;
  type_flip_[t] = flip;
  engine::Image* image = GetTypeImage(t, true);
  std::shared_ptr<engine::Sprite> sprite;
  auto& cache = MapMgr::Inst()->CellResCache;
  // The cache is only read here. A missing key leaves the sprite null and the image gets zero
  // size, so resources must be loaded before the row is applied.
  if (auto s = cache.find(config->UniqueKey()); s != cache.end()) sprite = s->second;
  SetSprite(image, sprite, config, flip, cellOffset);
  auto cover = CellTypeCoverRelation().find(t);
  if (cover != CellTypeCoverRelation().end())
    for (auto u = cover->second.rbegin(); u != cover->second.rend(); ++u) DeleteEditorConfig(*u);
  auto* fight = FightMgr::Inst();
  // Ornaments are sorted in any mode and carry no cell index (-1). Other types join only in
  // dynamic mode, all as Floor whatever their cell type, with this cell's index.
  if (t == EditorCellType::Ornament) {
    fight->AddToDynamicSortLayer(image->gameObject()->transform(),
                                 static_cast<int>(DynamicSortDisplayObjectType::Ornamental), -1, 0);
  } else if (fight->FightSceneMapDynamicEnabled) {
    fight->AddToDynamicSortLayer(image->gameObject()->transform(),
                                 static_cast<int>(DynamicSortDisplayObjectType::Floor), index, 0);
  }
  return true;
}

void MapCell::SetEditorConfigSync(const EditorBaseConfigItem* config, bool flip,
                                  const std::shared_ptr<CellOffset>& cellOffset) {
  ApplyConfig(config, flip, cellOffset);
}

// Nothing is awaited, so the change is made in one go. The offset is taken by value so that the
// coroutine frame shares its ownership; the row is a raw pointer and must stay valid until the
// body has run.
engine::Task<bool> MapCell::SetEditorConfigAsync(const EditorBaseConfigItem* config, bool flip,
                                                 std::shared_ptr<CellOffset> cellOffset) {
  co_return ApplyConfig(config, flip, cellOffset);
}

void MapCell::SetSprite(engine::Image* image, std::shared_ptr<engine::Sprite> sprite,
                        const EditorBaseConfigItem* config, bool flip,
                        const std::shared_ptr<CellOffset>& cellOffset) {
  (void)config;
  if (!image) throw std::invalid_argument("MapCell.SetSprite: image is null");
  CellOffset offset = cellOffset ? *cellOffset : CellOffset{};
  engine::GameObject* go = image->gameObject();
  go->SetActive(true);
  image->SetSprite(std::move(sprite));
  // Asks the image, not the parameter, because the parameter has just been moved from and would
  // read as null.
  if (image->sprite()) {
    image->SetNativeSize();
  } else if (auto* rt = go->GetComponent<engine::RectTransform>()) {
    rt->SetSizeDelta({0, 0});
  }
  // Offset is used as the pivot, not added to the position: the object stays on the cell's centre
  // and the picture shifts around it.
  if (auto* rt = go->GetComponent<engine::RectTransform>()) rt->SetPivot(offset.Offset);
  // Flipping negates the x scale, so Scale (1.2, 1) becomes (-1.2, 1, 1).
  go->SetLocalScale({flip ? -offset.Scale.x : offset.Scale.x, offset.Scale.y, 1});
  go->SetLocalPosition({center.x, center.y, 0});
}

// The image is hidden but its handle is kept, so the next row of this type reuses it and SetSprite
// activates it again. The result tells whether a row was present.
bool MapCell::DeleteEditorConfig(EditorCellType type) {
  bool had = type_config_.erase(type) > 0;
  type_flip_.erase(type);
  if (auto it = type_image_.find(type); it != type_image_.end())
    if (engine::Image* image = it->second.Get()) image->gameObject()->SetActive(false);
  return had;
}

bool MapCell::ClearEditorConfig() {
  bool any = false;
  // The call stands before "|| any" on purpose. The other way round, the first true would
  // short-circuit and leave the remaining types in place.
  for (int t = 1; t <= 7; ++t) any = DeleteEditorConfig(static_cast<EditorCellType>(t)) || any;
  return any;
}

const EditorBaseConfigItem* MapCell::GetTypeConfig(EditorCellType type) const {
  auto it = type_config_.find(type);
  return it == type_config_.end() ? nullptr : it->second;
}

engine::Image* MapCell::GetTypeImage(EditorCellType type, bool ifNullThenCreate) {
  if (auto it = type_image_.find(type); it != type_image_.end())
    if (engine::Image* image = it->second.Get()) return image;
  // Only the cell's own images: another cell's child of the layer is never adopted.
  if (!ifNullThenCreate) return nullptr;
  auto& layers = MapMgr::Inst()->CellLayers;
  auto layer = layers.find(type);
  // Checked before the object is created, so the throw leaves no stray object in the scene.
  if (layer == layers.end() || !layer->second)
    throw MapLayerError("MapCell.GetTypeImage: no layer for cell type " +
                        std::to_string(static_cast<int>(type)));
  auto* go = engine::GameObject::Create("GameObject");
  go->AddComponent<engine::RectTransform>();
  auto* image = go->AddComponent<engine::Image>();
  go->SetParent(layer->second->gameObject(), true);
  type_image_[type] = engine::Handle<engine::Image>(image);
  return image;
}

// Without destroy, the image objects stay, emptied and at zero size, ready for reuse.
void MapCell::Reset(bool destroy) {
  type_config_.clear();
  type_flip_.clear();
  for (auto& [t, h] : type_image_) {
    engine::Image* image = h.Get();
    if (!image) continue;
    if (destroy) {
      engine::GameObject::Destroy(image->gameObject());
    } else {
      image->SetSprite(nullptr);
      if (auto* rt = image->gameObject()->GetComponent<engine::RectTransform>()) rt->SetSizeDelta({0, 0});
    }
  }
  // Cleared after the loop, since erasing entries inside it would invalidate the iteration.
  if (destroy) type_image_.clear();
}

void MapCell::SetActive(bool value) {
  for (auto& [t, h] : type_image_)
    if (engine::Image* image = h.Get()) image->gameObject()->SetActive(value);
}

void MapCell::ShowCanWalkView(bool canWalk) {
  // A marker whose object is gone (its layer was destroyed) is made again.
  if (!walkUI) {
    auto* go = engine::GameObject::Create("CanWalk_" + std::to_string(index) + " x=" + std::to_string(x) +
                                          " y=" + std::to_string(y));
    if (int l = engine::Layers::NameToLayer("UGUI"); l >= 0) go->SetLayer(l);
    auto* renderer = go->AddComponent<engine::SpriteRenderer>();
    auto texture = engine::Sprite::CreateTexture(128, 128, {1, 1, 1, 1});
    renderer->SetSprite(engine::Sprite::Create(texture, {0, 0, 128, 128}, {0.5f, 0.5f}, 100));
    auto& layers = MapMgr::Inst()->CellLayers;
    auto layer = layers.find(EditorCellType::Floor);
    // The marker object already exists here, so it is destroyed before the throw. walkUI is
    // assigned only at the end, so a later call starts afresh.
    if (layer == layers.end() || !layer->second) {
      engine::GameObject::Destroy(go);
      throw MapLayerError("MapCell.ShowCanWalkView: no Floor layer");
    }
    go->SetParent(layer->second->gameObject(), true);
    go->SetLocalPosition({center.x, center.y, 0});
    // Half the cell's extent times cellSize; fabs makes the direction of the axes irrelevant. With
    // left.x 10, right.x 14 and cellSize 2, the x scale is 4.
    go->SetLocalScale(
        {std::fabs(left.x - right.x) * cellSize * 0.5f, std::fabs(top.y - bottom.y) * cellSize * 0.5f, 0});
    walkUI = go->handle();
  }
  if (auto* r = walkUI->GetComponent<engine::SpriteRenderer>())
    r->SetColor(canWalk ? engine::Color{1, 1, 1, 1} : engine::Color{1, 0, 0, 1});
}
