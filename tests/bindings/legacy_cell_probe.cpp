// Native helpers of the legacy cell component script cases: a package of
// cell textures, a test cell carrying its parts (nothing native adds them in
// the client), reads of the engine's image values the script cannot see,
// and the live object count.
#include <memory>
#include <string>

#include "engine/core/application.h"
#include "engine/js/bindings.h"
#include "engine/render/rect_transform.h"
#include "src/battle/map/map_cell_legacy.h"
#include "src/content/assets/asset_mgr.h"
#include "tests/engine/assets/content_fixture.h"

namespace {

// Lets a script build a legacy map cell, drive its components and read back the resulting image
// state. OpenContent has to succeed before the cell textures can be loaded, and MakeCell then
// supplies the object whose parts are passed to the readers. The readers answer a missing part or
// image with a fallback value instead of failing, so a script can tell the two cases apart.
struct LegacyCellProbe {};

bool OpenContent() {
  // Static, so the packed directory outlives this call while the content is in use; a further call
  // replaces it with a fresh one.
  static std::unique_ptr<content_test::ContentDir> dir;
  dir = std::make_unique<content_test::ContentDir>();
  dir->Png("Cell/12.png", 30, 20);
  dir->Png("Cell/14.png", 16, 24);
  dir->Png("Cell/15.png", 8, 8);
  if (dir->Pack() != 0) return false;
  content_test::OpenOffline(dir->out());
  return true;
}

// Puts the component and its image on one new child object and links them through img, which Rect
// and SpriteWidth rely on.
template <class T>
T* Part(const char* name, engine::GameObject* parent) {
  auto* go = engine::GameObject::Create(name, parent);
  go->AddComponent<engine::RectTransform>();
  auto* part = go->AddComponent<T>();
  part->img = engine::Handle<engine::Image>(go->AddComponent<engine::Image>());
  return part;
}

CellCom* MakeCell() {
  auto* go = engine::GameObject::Create("cell");
  auto* cell = go->AddComponent<CellCom>();
  // The base cell and the trigger sit on the root itself and get no img here, unlike the three
  // child parts below.
  cell->baseCell = engine::Handle<BaseCellCom>(go->AddComponent<BaseCellCom>());
  cell->trigger = engine::Handle<TriggerCom>(go->AddComponent<TriggerCom>());
  cell->floor = engine::Handle<FloorCellCom>(Part<FloorCellCom>("floor", go));
  cell->orn = engine::Handle<OrnamentaCom>(Part<OrnamentaCom>("orn", go));
  cell->life = engine::Handle<LifeCom>(Part<LifeCom>("life", go));
  return cell;
}

engine::RectTransform* Rect(BaseCom* c) {
  engine::Image* image = c ? c->img.Get() : nullptr;
  return image ? image->rectTransform() : nullptr;
}

engine::Task<void> Frames(int n) { co_await engine::Frames(n); }

}  // namespace

ENGINE_JS_CLASS(LegacyCellProbe, "LegacyCellProbe") {
  c.StaticMethod("OpenContent", &OpenContent);
  c.StaticMethod("MakeCell", &MakeCell);
  c.StaticMethod("Frames", &Frames);
  c.StaticMethod("Registered", [](std::string name) { return engine::ComponentRegistry::Has(name); });
  c.StaticMethod("Size", [](BaseCom* b) {
    auto* rt = Rect(b);
    // No real size is negative, so -1 marks a part without an image.
    return rt ? rt->sizeDelta() : engine::Vector2{-1, -1};
  });
  c.StaticMethod("Pivot", [](BaseCom* b) {
    auto* rt = Rect(b);
    return rt ? rt->pivot() : engine::Vector2{-1, -1};
  });
  c.StaticMethod("ScaleX", [](BaseCom* b) { return b ? b->gameObject()->localScale().x : 0.0f; });
  c.StaticMethod("SpriteWidth", [](BaseCom* b) {
    engine::Image* image = b ? b->img.Get() : nullptr;
    auto sprite = image ? image->overrideSprite() : nullptr;
    return sprite ? static_cast<int>(sprite->rect().width) : 0;
  });
  // Removes just the component; its object and image stay, whereas DestroyCell takes the root with
  // all its children.
  c.StaticMethod("DestroyPart", [](BaseCom* b) { engine::GameObject::DestroyComponent(b); });
  c.StaticMethod("DestroyCell", [](CellCom* cell) {
    if (cell) engine::GameObject::Destroy(cell->gameObject());
  });
  c.StaticMethod("LiveObjects", [] { return static_cast<int>(engine::GameObject::LiveCount()); });
  c.StaticMethod("Close", [] { AssetMgr::ResetInst(); });
}
