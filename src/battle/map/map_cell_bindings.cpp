// Script bindings of the map cells. Tables keyed by cell type cross as plain
// objects keyed by the type number (copies).
#include <map>
#include <stdexcept>
#include <vector>

#include "engine/js/bindings.h"
#include "src/battle/map/map_cell.h"

namespace {

using CellOffsetRef = std::shared_ptr<LevelEditor::Setting::CellOffset>;

// Builds a new map on each call, values copied whole, so a script loop should read the property
// once and keep the result.
template <class V>
std::map<int, V> ByNumber(const std::map<EditorCellType, V>& m) {
  std::map<int, V> out;
  for (const auto& [k, v] : m) out[static_cast<int>(k)] = v;
  return out;
}

// The rows are read-only table data; the script only hands them back.
EditorBaseConfigItem* Mutable(const EditorBaseConfigItem* row) {
  // Dropping const is well defined only while nobody writes through the pointer to a row created
  // const. Null passes through unchanged.
  return const_cast<EditorBaseConfigItem*>(row);
}

// Runs in the binding, before the native method, so the message names the method script called.
// For the async setter the exception leaves the call itself, before any task exists.
const EditorBaseConfigItem* Row(const EditorBaseConfigItem* config, const char* what) {
  if (!config) throw std::invalid_argument(std::string("MapCell.") + what + ": config is null");
  return config;
}

}  // namespace

ENGINE_JS_CLASS(MapCell, "MapCell") {
  c.Constructor<>();
  c.Property("index", &MapCell::index);
  c.Property("x", &MapCell::x);
  c.Property("y", &MapCell::y);
  c.Property("cellSize", &MapCell::cellSize);
  c.Property("top", &MapCell::top);
  c.Property("bottom", &MapCell::bottom);
  c.Property("left", &MapCell::left);
  c.Property("right", &MapCell::right);
  c.Property("center", &MapCell::center);
  c.Property(
      "walkUI", [](MapCell& m) { return m.walkUI.Get(); },
      [](MapCell& m, engine::GameObject* go) {
        // Assigning null only clears the handle: the old marker object is not destroyed, and the
        // next ShowCanWalkView makes a new one. An object assigned here is coloured only if it has
        // a SpriteRenderer.
        m.walkUI = go ? go->handle() : engine::Handle<engine::GameObject>();
      });
  c.Property("TypeConfigDict", [](MapCell& m) {
    std::map<int, EditorBaseConfigItem*> out;
    for (const auto& [k, r] : m.TypeConfigDict()) out[static_cast<int>(k)] = Mutable(r);
    return out;
  });
  c.Property("TypeFlipDict", [](MapCell& m) { return ByNumber(m.TypeFlipDict()); });
  c.Property("TypeImageDict", [](MapCell& m) {
    std::map<int, engine::Image*> out;
    // A destroyed image keeps its key but reads as null, so script must test the value and not
    // just the key.
    for (const auto& [k, h] : m.TypeImageDict()) out[static_cast<int>(k)] = h.Get();
    return out;
  });
  c.StaticProperty("CellTypeSortingOrder", []() { return ByNumber(MapCell::CellTypeSortingOrder()); });
  // Needs no ByNumber, being a list whose order matters, not a table keyed by type.
  c.StaticProperty("CellSiblingIndexOrder", []() { return MapCell::CellSiblingIndexOrder(); });
  c.StaticProperty("CellTypeCoverRelation", []() { return ByNumber(MapCell::CellTypeCoverRelation()); });

  c.Method("InitImages", &MapCell::InitImages);
  c.Method("SetEditorConfigSync",
           [](MapCell& m, EditorBaseConfigItem* config, bool flip, CellOffsetRef offset) {
             m.SetEditorConfigSync(Row(config, "SetEditorConfigSync"), flip, offset);
           });
  c.Method("SetEditorConfigAsync",
           [](MapCell& m, EditorBaseConfigItem* config, bool flip, CellOffsetRef offset) {
             return m.SetEditorConfigAsync(Row(config, "SetEditorConfigAsync"), flip, offset);
           });
  // Config may be null here, because the native method ignores it; only the image is required.
  c.Method("SetSprite", [](MapCell& m, engine::Image* image, std::shared_ptr<engine::Sprite> sprite,
                           EditorBaseConfigItem* config, bool flip, CellOffsetRef offset) {
    if (!image) throw std::invalid_argument("MapCell.SetSprite: image is null");
    m.SetSprite(image, sprite, config, flip, offset);
  });
  c.Method("DeleteEditorConfig", &MapCell::DeleteEditorConfig);
  c.Method("ClearEditorConfig", &MapCell::ClearEditorConfig);
  // Null means the cell shows no row of that type.
  c.Method("GetTypeConfig", [](MapCell& m, EditorCellType t) { return Mutable(m.GetTypeConfig(t)); });
  // No default is bound for ifNullThenCreate. Passing false only looks the image up and may give
  // null; passing true may create an object, or throw if the type has no layer.
  c.Method("GetTypeImage", &MapCell::GetTypeImage);
  c.Method("Reset", &MapCell::Reset);
  c.Method("SetActive", &MapCell::SetActive);
  c.Method("ShowCanWalkView", &MapCell::ShowCanWalkView);
}
