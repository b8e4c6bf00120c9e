/*
 * Runs the fight scene from load to unload. RunInit loads it additively, and OnSceneReady finds
 * the camera and layers, announces the scene and starts the ticks. Each Update then moves UI
 * followers to their projected points, sorts the registered objects at intervals and eases the
 * camera towards its scaled target, with the background in tow. Followers and sorted objects live
 * in pooled records, each list paired with a dictionary of attached ids that must change with it.
 * RunDispose stops input, empties lists and layers, and drops the handles before it waits for the
 * unload.
 */
#include "src/battle/fight/fight_mgr.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gc.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tasks/scene_unload.h"
#include "engine/ui/gobject.h"
#include "src/battle/fight/fight_input_mgr.h"
#include "src/battle/map/map_mgr.h"
#include "src/content/assets/asset_mgr.h"
#include "src/content/pools/game_object_pool.h"
#include "src/shell/event_center.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Marks a sort record that has no sortY of its own; SortDisplayObjects tests for it with isnan,
// since NaN never equals itself.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// Nearest whole number, a half going to the even neighbour, in float.
float RoundHalfEven(float v) {
  if (!std::isfinite(v)) return v;
  float f = std::floor(v);
  float d = v - f;
  if (d > 0.5f) return f + 1;
  if (d < 0.5f) return f;
  // Exactly half way: 2.5 has floor 2, which is even, and gives 2; 3.5 has floor 3 and gives 4;
  // -0.5 has floor -1 and gives 0.
  return std::fmod(f, 2.f) == 0 ? f : f + 1;
}

/// -1, 0 or 1 for a before, tied with or after b in descending order; NaN
/// ties with NaN and sorts below every number.
int CompareDescending(float a, float b) {
  // Plain comparisons with NaN are all false, so NaN would tie with every number while the numbers
  // differ among themselves. std::sort needs a consistent order, so NaN gets a fixed place at the
  // end.
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  if (a > b) return -1;
  if (a < b) return 1;
  return 0;
}

// The coarse order used by Before: None first, floors last, everything else between them. Floors
// must come last because SortDisplayObjects uses list positions as sibling indices for the others.
int Group(DynamicSortDisplayObjectType t) {
  if (t == DynamicSortDisplayObjectType::None) return 0;
  if (t == DynamicSortDisplayObjectType::Floor) return 2;
  return 1;
}

}  // namespace

/* RECORDS */

void DynamicSortDisplayObjectInfo::onRecycled() {
  // Callers run this before handing the record to the pool, so that the next user starts from
  // defaults and an idle record refers to no transform.
  instanceID = 0;
  transform = nullptr;
  position = {};
  sortY = kNaN;
  type = DynamicSortDisplayObjectType::None;
  lastSiblingIndex = 0;
  lastInstanceID = 0;
  cellIndex = -1;
}

void FairyGUIObjectFollowInfo::onRecycled() {
  instanceID = 0;
  gComp = nullptr;
  type = FairyGUIObjectFollowType::None;
  ownerTransform = nullptr;
  worldPos = {};
  offset = {};
  uiOffset = {};
  lerp = 1;
  useFloat = false;
}

/* LIFE */

FightMgr::FightMgr() = default;

FightMgr::~FightMgr() = default;

engine::Vector2 FightMgr::MainCanvasReferenceResolution() const {
  auto* scaler = MainCanvasScaler.Get();
  return scaler ? scaler->referenceResolution : Vector2{};
}

// Init and Dispose give the caller nothing to wait for; code that must know when the scene is
// ready or gone awaits InitAsync or DisposeAsync instead.
void FightMgr::Init() { engine::Spawn(InitAsync()); }
void FightMgr::Dispose() { engine::Spawn(DisposeAsync()); }
engine::Task<void> FightMgr::InitAsync() { return RunInit(); }
engine::Task<void> FightMgr::DisposeAsync() { return RunDispose(); }

engine::Task<void> FightMgr::RunInit() {
  // A second Init while the scene loads would load it twice.
  if (_loading) co_return;
  if (FightSceneIsExist) {
    OnSceneReady();
  } else {
    // A scene name without FightSceneIsExist is left when OnSceneReady throws after a load, for
    // example over a missing object. That scene is unloaded first, so two copies never stand side
    // by side.
    if (_fightScene) {
      std::string old = *_fightScene;
      _fightScene.reset();
      co_await engine::UnloadSceneAsync(old);
    }
    _loading = true;
    engine::LoadedScene scene;
    try {
      scene =
          co_await AssetMgr::Inst()->LoadSceneAsync(kScenePath, engine::LoadSceneMode::Additive, false, 100);
    } catch (...) {
      // Without this reset a failed load would make every later Init return at the _loading check.
      _loading = false;
      throw;
    }
    _loading = false;
    if (!scene.IsValid())
      throw FightSceneError(std::string("FightMgr.Init: the scene did not load: ") + kScenePath);
    // Recorded before OnSceneReady, which can throw, so that the next Init or its unload step
    // still knows which scene to remove.
    _fightScene = scene.name;
    OnSceneReady();
  }
  FightInputMgr::Inst()->RegisterEvents();
  // Each Init leaves sorting off; it starts only once dynamicSortEnabled is set again.
  dynamicSortEnabled = false;
}

void FightMgr::OnSceneReady() {
  engine::LogInfo(kLoadedLog);
  FindSceneObjects();
  // Measured anew for every scene, before the background is moved. The cached flag stays set after
  // a dispose, so PlaceBackground alone would go on using the offset of the previous scene.
  CacheBackgroundOffset();
  PlaceBackground();
  // Set before the event goes out, so listeners already see the scene as existing.
  FightSceneIsExist = true;
  EventCenter::Dispatch(kLoadCompleteEvent, {});
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void FightMgr::FindSceneObjects() {
  // A missing object stops the set-up with its path in the error, instead of leaving an empty
  // handle to be noticed later.
  auto find = [](const char* path) {
    engine::GameObject* go = engine::GameObject::Find(path);
    if (!go) throw FightSceneError(std::string("FightMgr: the fight scene has no object ") + path);
    return go;
  };
  engine::GameObject* canvas = find("MainCanvas");
  MainCanvas = canvas->GetComponent<engine::Canvas>();
  MainCanvasScaler = canvas->GetComponent<engine::CanvasScaler>();
  engine::GameObject* camera = find("MainCanvas/Camera/FightCamera");
  MainCamera = camera->GetComponent<engine::Camera>();
  MainCameraRect = camera->GetComponent<engine::RectTransform>();
  engine::GameObject* background = find("MainCanvas/Camera/FightCamera/FightBackground");
  FightBackground = background->GetComponent<engine::SpriteRenderer>();
  // Hidden until SetFightBackground has a sprite to show.
  background->SetActive(false);
  MapStaticScaler = find("MainCanvas/MapStaticCanvas/Scaler")->GetComponent<engine::RectTransform>();
  MapMarkScaler = find("MainCanvas/DynamicCanvas/MapMarkScaler")->transform();
  EffectScaler = find("MainCanvas/DynamicCanvas/EffectScaler")->transform();
  DynamicSortScaler = find("MainCanvas/DynamicCanvas/DynamicSortScaler")->transform();
  DropMotionScaler = find("MainCanvas/DynamicCanvas/DropMotionScaler")->transform();
  ElfScaler = find("MainCanvas/DynamicCanvas/ElfScaler")->transform();
}

/* BACKGROUND */

// The background's object, through the component handle (the renderer
// type is only named here).
engine::GameObject* FightMgr::BackgroundObject() const {
  engine::Component* c = engine::Handle<engine::Component>(FightBackground.id()).Get();
  return c ? c->gameObject() : nullptr;
}

void FightMgr::CacheBackgroundOffset() {
  auto* camera = MainCamera.Get();
  auto* bg = BackgroundObject();
  if (!camera || !bg) return;
  _fightBackgroundFollowOffset = bg->position() - camera->gameObject()->position();
  _fightBackgroundOffsetCached = true;
}

void FightMgr::PlaceBackground() {
  auto* camera = MainCamera.Get();
  auto* bg = BackgroundObject();
  if (!camera || !bg) return;
  if (!_fightBackgroundOffsetCached) CacheBackgroundOffset();
  // World position is the camera's plus the scene's own offset plus the caller's extra: camera x
  // 10, follow offset 2 and extra offset 3 give 15. It is computed afresh each time, so repeated
  // calls do not drift.
  bg->SetPosition(camera->gameObject()->position() + _fightBackgroundFollowOffset +
                  Vector3{_fightBackgroundExtraOffset.x, _fightBackgroundExtraOffset.y, 0});
}

engine::Task<bool> FightMgr::SetFightBackground(std::string path) {
  auto hide = [this] {
    if (auto* bg = FightBackground.Get()) {
      bg->SetSprite(nullptr);
      bg->gameObject()->SetActive(false);
    }
  };
  // An empty path is the way to take the background away; the false result means that no
  // background is shown, not that an error occurred.
  if (path.empty()) {
    hide();
    co_return false;
  }
  auto texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(path);
  // The scene may have gone while the texture loaded.
  auto* bg = FightBackground.Get();
  if (!texture || !bg) {
    hide();
    co_return false;
  }
  // The sprite covers the whole texture with its pivot in the middle, so the background is placed
  // by its centre.
  bg->SetSprite(engine::Sprite::Create(
      texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
      {0.5f, 0.5f}));
  bg->SetEnabled(true);
  bg->gameObject()->SetActive(true);
  PlaceBackground();
  co_return true;
}

engine::Task<bool> FightMgr::SetFightBackground(std::string path, float offsetX, float offsetY) {
  return SetFightBackground(std::move(path), Vector2{offsetX, offsetY});
}

engine::Task<bool> FightMgr::SetFightBackground(std::string path, engine::Vector2 offset) {
  bool ok = co_await SetFightBackground(std::move(path));
  // Applied only after a successful load, so a failed one leaves the earlier extra offset in
  // place.
  if (ok) SetFightBackgroundOffset(offset);
  co_return ok;
}

void FightMgr::SetFightBackgroundOffset(float x, float y) { SetFightBackgroundOffset(Vector2{x, y}); }

void FightMgr::SetFightBackgroundOffset(engine::Vector2 offset) {
  _fightBackgroundExtraOffset = offset;
  PlaceBackground();
}

/* CAMERA */

void FightMgr::SetCameraPos(float x, float y, bool immediately) {
  CameraPosition = {x, y, 0};
  UpdateCameraPos(immediately);
}

void FightMgr::UpdateCameraPos(bool immediately) {
  // CameraPosition is kept unscaled so that a change of Scale can derive the target again:
  // position (100, 50) at scale 0.5 gives (50, 25). Without immediately only the target changes
  // here, and Update eases the camera to it.
  CameraPositionScaled = CameraPosition * Scale;
  if (immediately) {
    if (auto* camera = MainCamera.Get()) {
      camera->gameObject()->SetLocalPosition(CameraPositionScaled);
      PlaceBackground();
    }
  }
  if (FightSceneMapDynamicEnabled) MapMgr::Inst()->TryDynamicUpdate(false);
}

void FightMgr::SetScale(float value, bool immediately) {
  Scale = value;
  for (engine::Transform* t :
       {EffectScaler.Get(), ElfScaler.Get(), DynamicSortScaler.Get(), DropMotionScaler.Get(),
        static_cast<engine::Transform*>(MapStaticScaler.Get()), MapMarkScaler.Get()})
    if (t) t->gameObject()->SetLocalScale({value, value, 1});
  // The target depends on Scale, so it is worked out again. The layers take the new scale at once
  // even when the camera is left to ease.
  UpdateCameraPos(immediately);
}

engine::Vector3 FightMgr::WorldToScreenPoint(engine::Vector3 point) const {
  auto* camera = MainCamera.Get();
  if (!camera) throw FightSceneError("FightMgr.WorldToScreenPoint: there is no fight camera");
  return camera->WorldToScreenPoint(point);
}

/* FRAME */

void FightMgr::Update(float deltaTime) {
  (void)deltaTime;
  if (fairyGUIFollowEnabled) UpdateFairyGUIFollows();
  if (dynamicSortEnabled) {
    // The counter is compared before it grows, so an interval of 2 sorts on every third tick: 0,
    // 1, 2, then sort and back to 0.
    if (_sortFrameCurrent == sortFrameInterval) {
      _sortFrameCurrent = 0;
      SortDisplayObjects();
    } else {
      ++_sortFrameCurrent;
    }
  }
  // Sorting needs no camera, which is why this check comes after it.
  auto* camera = MainCamera.Get();
  if (!camera) return;
  engine::GameObject* go = camera->gameObject();
  _tempVector3 = go->localPosition();
  Vector3 d = CameraPositionScaled - _tempVector3;
  _tempFloat = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  CameraMoving = _tempFloat > 0.01f;
  if (!CameraMoving) return;
  // Covers 5 percent of the remaining distance per tick, whatever the tick's length: from 100 away
  // it moves 5, then 4.75. The 0.01 threshold ends the approach, which would otherwise go on in
  // ever smaller steps.
  go->SetLocalPosition(
      {_tempVector3.x + d.x * 0.05f, _tempVector3.y + d.y * 0.05f, _tempVector3.z + d.z * 0.05f});
  PlaceBackground();
  if (FightSceneMapDynamicEnabled) MapMgr::Inst()->TryDynamicUpdate(false);
}

void FightMgr::LateUpdate(float deltaTime) { (void)deltaTime; }

/* DEPTH SORT */

void FightMgr::AddToDynamicSortLayer(engine::Transform* transform, int type, int cellIndex, float sortY) {
  if (!transform || !transform->gameObject())
    throw FightSceneError("FightMgr.AddToDynamicSortLayer: no transform");
  _tempInt = transform->GetInstanceID();
  // Adding an object again replaces its record, so a new type, cell or sortY takes effect and the
  // list holds one record per id.
  if (_sortAttachedDict.count(_tempInt)) {
    for (size_t i = _sortList.size(); i-- > 0;)
      if (_sortList[i]->instanceID == _tempInt) {
        auto old = std::move(_sortList[i]);
        _sortList.erase(_sortList.begin() + static_cast<std::ptrdiff_t>(i));
        old->onRecycled();
        ObjectPool::Inst()->Recycle(std::move(old));
        break;
      }
  }
  _sortAttachedDict[_tempInt] = true;
  // Floors are left under their own parent; the other kinds move to the sort layer, where their
  // sibling order is compared.
  auto kind = static_cast<DynamicSortDisplayObjectType>(type);
  // Without a scene the object keeps its parent.
  if (kind != DynamicSortDisplayObjectType::Floor)
    if (auto* layer = DynamicSortScaler.Get()) transform->gameObject()->SetParent(layer->gameObject(), true);
  auto info = ObjectPool::Inst()->Get<DynamicSortDisplayObjectInfo>();
  info->transform = transform;
  info->instanceID = _tempInt;
  info->type = kind;
  info->cellIndex = cellIndex;
  info->sortY = sortY;
  info->lastInstanceID = 0;
  _sortList.push_back(std::move(info));
}

namespace {

// The order on any record-like value with the sort's fields.
template <class R>
bool Before(const R& a, const R& b) {
  // Must stay a strict order, as std::sort relies on it. Records of group 0 skip both group rules
  // and go by id alone.
  int ga = Group(a.type), gb = Group(b.type);
  if (ga != gb) return ga < gb;
  if (ga == 2 && a.cellIndex != b.cellIndex) return a.cellIndex < b.cellIndex;
  if (ga == 1) {
    bool sa = a.type == DynamicSortDisplayObjectType::SkillEffect;
    bool sb = b.type == DynamicSortDisplayObjectType::SkillEffect;
    // Skill effects come after every other kind in the middle group, whatever their position.
    if (sa != sb) return sb;
    // The higher y goes first, so an object at y 30 gets a lower sibling index than one at y 10;
    // equal heights are settled by the larger x.
    if (int c = CompareDescending(a.position.y, b.position.y)) return c < 0;
    if (int c = CompareDescending(a.position.x, b.position.x)) return c < 0;
    if (a.type != b.type) return a.type < b.type;
  }
  // The id settles full ties. std::sort is not stable, so without it tied objects could swap
  // places from one sort to the next.
  return a.instanceID < b.instanceID;
}

}  // namespace

bool FightMgr::SortsBefore(const DynamicSortDisplayObjectInfo& a, const DynamicSortDisplayObjectInfo& b) {
  return Before(a, b);
}

void FightMgr::SortDisplayObjects() {
  // Backwards, so erasing a record does not shift those still to be visited.
  for (size_t i = _sortList.size(); i-- > 0;) {
    auto& info = _sortList[i];
    engine::Transform* t = info->transform.Get();
    if (!t) {
      // The object is gone: its key goes with it, so it may register anew.
      _sortAttachedDict.erase(info->instanceID);
      auto old = std::move(info);
      _sortList.erase(_sortList.begin() + static_cast<std::ptrdiff_t>(i));
      old->onRecycled();
      ObjectPool::Inst()->Recycle(std::move(old));
      continue;
    }
    info->position = t->localPosition();
    // A drop item with its own sortY is ranked by that height instead of where it is now; only the
    // record's copy changes, not the transform.
    if (info->type == DynamicSortDisplayObjectType::DropItem && !std::isnan(info->sortY))
      info->position.y = info->sortY;
    info->lastInstanceID = t->GetInstanceID();
  }
  // Sorted as compact keys beside their list positions: the records
  // themselves are scattered in memory.
  _sortKeys.clear();
  for (size_t i = 0; i < _sortList.size(); ++i) {
    const auto& r = *_sortList[i];
    // The last field is the record's place in _sortList, so the list must not change until the
    // records have been moved out by slot below.
    _sortKeys.push_back({r.type, r.cellIndex, r.position, r.instanceID, static_cast<uint32_t>(i)});
  }
  std::sort(_sortKeys.begin(), _sortKeys.end(),
            [](const SortKey& a, const SortKey& b) { return Before(a, b); });
  _sortScratch.clear();
  for (const SortKey& k : _sortKeys) _sortScratch.push_back(std::move(_sortList[k.slot]));
  // The moved-from list holds only empty pointers now; it becomes the scratch list and is cleared
  // at the next sort, keeping its storage.
  _sortList.swap(_sortScratch);
  _tempInt2 = 0;
  // Ascending order matters: placing an object at index 3 leaves the siblings already put at 0 to
  // 2 where they are.
  for (size_t i = 0; i < _sortList.size(); ++i) {
    auto& info = _sortList[i];
    engine::GameObject* go = info->transform->gameObject();
    // Floors sit under other parents, so they count from 0 on their own. With two objects and two
    // floors the list positions are 0 to 3, but the sibling indices are 0, 1, 0, 1.
    _tempInt = info->type == DynamicSortDisplayObjectType::Floor ? _tempInt2++ : static_cast<int>(i);
    // The child at the target index tells whether the object is there
    // already, without a search of its siblings.
    engine::GameObject* parent = go->parent();
    if (parent ? parent->GetChild(_tempInt) != go : go->GetSiblingIndex() != _tempInt)
      go->SetSiblingIndex(_tempInt);
    info->lastSiblingIndex = _tempInt;
  }
}

/* FOLLOWERS */

void FightMgr::TryAddFairyGUIObjectFollowTransform(const std::shared_ptr<engine::ui::GObject>& gComp,
                                                   engine::Transform* owner, engine::Vector3 offset,
                                                   engine::Vector2 uiOffset, bool useFloat) {
  if (!gComp) throw FightSceneError("FightMgr.TryAddFairyGUIObjectFollowTransform: no component");
  if (!owner) throw FightSceneError("FightMgr.TryAddFairyGUIObjectFollowTransform: no transform");
  int key = gComp->containerId();
  // Unlike the sort layer, a second add is ignored: the first record keeps its target and offsets
  // until it is dropped.
  if (_fairyGUIFollowAttachedDict.count(key)) return;
  _fairyGUIFollowAttachedDict[key] = true;
  auto info = ObjectPool::Inst()->Get<FairyGUIObjectFollowInfo>();
  info->instanceID = key;
  info->gComp = gComp;
  info->type = FairyGUIObjectFollowType::Transform;
  info->ownerTransform = owner;
  info->offset = offset;
  info->uiOffset = uiOffset;
  info->useFloat = useFloat;
  info->lerp = 1;
  _fairyGUIFollowList.push_back(std::move(info));
}

void FightMgr::TryAddFairyGUIObjectFollowWorldPos(const std::shared_ptr<engine::ui::GObject>& gComp,
                                                  engine::Vector3 worldPos, engine::Vector3 offset,
                                                  engine::Vector2 uiOffset, bool useFloat) {
  if (!gComp) throw FightSceneError("FightMgr.TryAddFairyGUIObjectFollowWorldPos: no component");
  int key = gComp->containerId();
  if (_fairyGUIFollowAttachedDict.count(key)) return;
  _fairyGUIFollowAttachedDict[key] = true;
  auto info = ObjectPool::Inst()->Get<FairyGUIObjectFollowInfo>();
  info->instanceID = key;
  info->gComp = gComp;
  info->type = FairyGUIObjectFollowType::WorldPos;
  // Only x and y are kept; the projection takes z as 0 before the offset is added.
  info->worldPos = {worldPos.x, worldPos.y};
  info->offset = offset;
  info->uiOffset = uiOffset;
  info->useFloat = useFloat;
  info->lerp = 1;
  _fairyGUIFollowList.push_back(std::move(info));
}

void FightMgr::UpdateFairyGUIFollows() {
  auto* camera = MainCamera.Get();
  // The index moves on only past records that stay, because erasing one brings the next into its
  // place.
  for (size_t i = 0; i < _fairyGUIFollowList.size();) {
    auto& info = _fairyGUIFollowList[i];
    // Only a transform follower can lose its owner; a fixed world position lasts as long as its
    // component.
    bool ownerGone = info->type == FairyGUIObjectFollowType::Transform && !info->ownerTransform;
    if (ownerGone || !info->gComp || info->gComp->isDisposed()) {
      _fairyGUIFollowAttachedDict.erase(info->instanceID);
      auto old = std::move(info);
      _fairyGUIFollowList.erase(_fairyGUIFollowList.begin() + static_cast<std::ptrdiff_t>(i));
      old->onRecycled();
      ObjectPool::Inst()->Recycle(std::move(old));
      continue;
    }
    // A component without a parent keeps its record, so it follows again once it is added to one.
    auto parent = info->gComp->parent();
    // Without a camera nothing can be projected: the component stays put.
    if (!parent || !camera) {
      ++i;
      continue;
    }
    if (info->type == FairyGUIObjectFollowType::WorldPos)
      _tempVector3 = {info->worldPos.x, info->worldPos.y, 0};
    else if (info->type == FairyGUIObjectFollowType::Transform)
      _tempVector3 = info->ownerTransform->gameObject()->position();
    else
      _tempVector3 = {};
    // The offset is in world units and goes in before projection; uiOffset is added afterwards in
    // the parent's own units.
    _tempVector3 = camera->WorldToScreenPoint(_tempVector3 + info->offset);
    // Screen points count y from the bottom, the UI from the top: on a screen 1080 high, y 200
    // becomes 880.
    Vector2 local = parent->GlobalToLocal(
        {_tempVector3.x, static_cast<float>(engine::Screen::height()) - _tempVector3.y});
    local = local + info->uiOffset;
    if (info->useFloat)
      info->gComp->SetPosition(local.x, local.y, 0);
    else
      info->gComp->SetPosition(RoundHalfEven(local.x), RoundHalfEven(local.y), 0);
    ++i;
  }
}

/* TEAR-DOWN */

void FightMgr::ClearTransformChildren(engine::Transform* transform) {
  if (!transform || !transform->gameObject()) return;
  engine::GameObject* go = transform->gameObject();
  // Counting down keeps the remaining indices right whether or not a destroyed child leaves its
  // parent at once.
  for (int i = go->childCount(); i-- > 0;) engine::GameObject::Destroy(go->GetChild(i));
}

void FightMgr::ClearTransformChildren(engine::GameObject* go) {
  if (go) ClearTransformChildren(go->transform());
}

namespace {
// Hands every record back to the pool, last first, and forgets their keys.
template <class List, class Dict>
void RecycleAll(List& list, Dict& attached) {
  for (size_t i = list.size(); i-- > 0;) {
    auto old = std::move(list[i]);
    old->onRecycled();
    ObjectPool::Inst()->Recycle(std::move(old));
  }
  list.clear();
  // Must go together with the list, or a component added later under an old id would be taken for
  // attached and ignored.
  attached.clear();
}
}  // namespace

void FightMgr::ClearSortList() { RecycleAll(_sortList, _sortAttachedDict); }

void FightMgr::ClearFollowList() { RecycleAll(_fairyGUIFollowList, _fairyGUIFollowAttachedDict); }

void FightMgr::ClearLayers() {
  for (engine::Transform* t :
       {EffectScaler.Get(), ElfScaler.Get(), DynamicSortScaler.Get(), DropMotionScaler.Get(),
        static_cast<engine::Transform*>(MapStaticScaler.Get()), MapMarkScaler.Get()})
    ClearTransformChildren(t);
  GameObjectPool::Instance()->ClearAll();
}

engine::Task<void> FightMgr::RunDispose() {
  // Comes first, so no tick sends a cell event while the map's objects are being taken apart.
  FightInputMgr::Inst()->UnregisterEvents();
  ClearSortList();
  ClearFollowList();
  ClearLayers();
  // Emptied before the wait below: ticks go on during the unload, and Update stops at the missing
  // camera.
  MainCamera = nullptr;
  EffectScaler = ElfScaler = DynamicSortScaler = DropMotionScaler = MapMarkScaler = nullptr;
  MapStaticScaler = nullptr;
  // A second Dispose during the unload skips this block, so the scene is unloaded and reported
  // once.
  if (FightSceneIsExist && !FightSceneIsUnloading) {
    FightSceneIsUnloading = true;
    if (_fightScene) {
      std::string name = *_fightScene;
      co_await engine::UnloadSceneAsync(name);
      _fightScene.reset();
    }
    engine::LogInfo(kUnloadedLog);
    FightSceneIsUnloading = false;
    FightSceneIsExist = false;
    // Sent after the flags are cleared, so a listener sees the scene as gone; a dispose without a
    // scene sends nothing.
    EventCenter::Dispatch(kUnloadCompleteEvent, {});
  }
  Updatable::UpdatableMgr::Inst()->TryOff(this);
  engine::GarbageCollector::Collect();
}
