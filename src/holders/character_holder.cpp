// The UI character holder. Storage: the holder owns its title, effect and
// extra holders (shared pointers) and keeps its children by handle; the
// shared runtime copy is counted in the process-wide cache.
//
// Re-entrancy: every awaiting operation keeps the holder alive for its
// length (a share taken at its start) and re-checks after each await; the
// renderer's zero step in the outfit change and the script's call-backs may
// recycle the holder at any of those points.
#include "src/holders/character_holder.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/text.h"
#include "engine/ui/gowrapper.h"
#include "engine/ui/groot.h"
#include "src/holders/hit_shake_curve.h"
#include "src/utility/common_utils.h"

namespace GOHolder {

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr character_detail::OutfitTexts kOutfitTexts{"CharacterHolder", "_skeletonGraphicShow"};
}  // namespace

CharacterHolder::CharacterHolder() = default;
CharacterHolder::~CharacterHolder() = default;

std::shared_ptr<CharacterHolder> CharacterHolder::Self() {
  return std::static_pointer_cast<CharacterHolder>(shared_from_this());
}

engine::RectTransform* CharacterHolder::RootRect() const {
  engine::GameObject* root = GameObject();
  // Null when the root is gone or has no RectTransform; GetPos and SetPos then fall back to the
  // local position.
  return root ? root->GetComponent<engine::RectTransform>() : nullptr;
}

void CharacterHolder::ParsePropertys() {
  _imageShadow = FindComponent<engine::Image>("Image_shadow");
  rectTransformBottomEffectContainer =
      FindComponent<engine::RectTransform>("public_RectTransform_BottomEffectContainer");
  _skeletonGraphicShow = FindComponent<engine::SkeletonGraphic>("SkeletonGraphic_show");
  rectTransformTopEffectContainer =
      FindComponent<engine::RectTransform>("public_RectTransform_TopEffectContainer");
  // Kept as an object rather than a text component: SetNickname switches the whole object on and
  // off and looks up the label on it.
  textNickname = FindTransform("public_Text_nickname");
}

/* SHARED SKELETON DATA */

void CharacterHolder::ReleaseSpineData() {
  ::GOHolder::ReleaseSpineData(_sharedSpineSource, _skeletonGraphicShow.Get());
}

/* LOADING */

bool CharacterHolder::LoadStale(int version) const {
  // Has to be asked again after each await in InitSpine, because the version, the root and the
  // renderer child can all change while it waits.
  return !_spineInitVersion.IsCurrent(version) || GameObjectInvalid() || !_skeletonGraphicShow;
}

engine::Task<bool> CharacterHolder::InitSpine(int fileID, std::shared_ptr<engine::ui::GGraph> graph) {
  // A recycled (or destroyed) holder stays as it is: its scene object may
  // already serve another holder.
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  // From here an earlier InitSpine that is still waiting counts as overtaken, even if this call
  // goes on to fail.
  const int version = _spineInitVersion.Begin();
  // With a graph, the root moves into a new world-space canvas wrapped for that graph; without one
  // it stays under its present parent. This comes before the row lookup, so the move stands even
  // when the load then fails.
  if (graph) {
    graph_ = graph;
    engine::GameObject* canvasObject = engine::GameObject::Create(kCanvasName);
    auto* canvas = canvasObject->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::WorldSpace;
    if (engine::GameObject* cam = engine::ui::StageCamera::main())
      canvas->worldCamera = cam->GetComponent<engine::Camera>();
    auto wrapper = std::make_shared<engine::ui::GoWrapper>(canvasObject);
    // Into the new canvas first: the graph disposes its previous wrapper,
    // and with it the canvas of an earlier load that held the character.
    GameObject()->SetParent(canvasObject, true);
    graph->SetNativeObject(wrapper);
  }
  _spineFileConfig = FindSpineFileRow(fileID, true);
  if (!_spineFileConfig || _spineFileConfig->FileName().empty()) co_return false;
  // Copied by value: during the awaits below a recycle nulls _spineFileConfig and a newer load
  // points it at another row.
  const SpineFileConfigItem row = *_spineFileConfig;
  auto asset = co_await LoadSpineDataAsset(SpineDataLocation(row));
  if (LoadStale(version) || !asset) co_return false;
  auto material = co_await LoadSpineMaterial(SpineMaterialLocation(row));
  // Asked before the material is checked, so an overtaken load ends without logging a material
  // error.
  if (LoadStale(version)) co_return false;
  if (!material) {
    LogSpineMaterialError("CharacterHolder", fileID, row);
    co_return false;
  }
  auto copy = MakeSpineMaterialCopy(*material, true);
  // Up to this point a failure leaves the renderer with the data it had, and the holder's count on
  // the old asset is untouched.
  auto shared = AcquireSpineData(asset);
  if (!shared) co_return false;
  // Acquire first, release second: reloading the same file never lets the
  // count reach 0 in between.
  ReleaseSpineData();
  // Set only after the release above, which takes this field to know which asset to let go of.
  _sharedSpineSource = asset;
  engine::SkeletonGraphic* renderer = _skeletonGraphicShow.Get();
  SetUpSkeletonGraphic(*renderer, shared, copy, true, row.Pvc());
  if (!renderer->valid()) co_return false;
  // Comes after the set-up because PlayAni does nothing until SkeletonValid accepts the row and
  // the renderer.
  if (row.AutoPlay()) PlayAni(kSpineAutoPlayKind, 1, true, false);
  // Titles and saved attachments belong to the skeleton shown before.
  ++title_version_;
  character_detail::RecycleTitles(title_holders_);
  title_holders_.emplace();
  _sourceRegionAttachmentMap.reset();
  // Back to 0 even after auto play, so the next PlayAni of a nonzero kind starts its animation
  // without needing force.
  current_ani_ = 0;
  co_return true;
}

engine::Task<bool> CharacterHolder::InitEffSpine(int fileID) {
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  _effSpineFileConfig = FindSpineFileRow(fileID, false);
  if (!_effSpineFileConfig) co_return false;
  // Raised only once the row is found, so a call for a missing row does not overtake one that is
  // still waiting.
  const int version = ++eff_version_;
  auto overtaken = [this, version] { return version != eff_version_ || GameObjectInvalid(); };
  auto holder = co_await CommonSpineHolder::Create();
  if (overtaken()) {
    if (holder) holder->Recycle(true);
    co_return false;
  }
  if (!holder) co_return false;
  // The previous effect is let go only when its successor exists, so a failed Create leaves it in
  // place.
  if (eff_spine_holder_ && eff_spine_holder_ != holder) eff_spine_holder_->Recycle(true);
  eff_spine_holder_ = holder;
  co_await holder->InitSpine(fileID);
  if (overtaken()) {
    // Whoever overtook this call has recycled the holder or will replace it.
    if (eff_spine_holder_ == holder) {
      // Reached when this holder is still the stored one, as when a newer call is itself waiting
      // in Create. After a recycle the field is already null and the holder has been recycled
      // there, so it is not recycled twice.
      eff_spine_holder_ = nullptr;
      holder->Recycle(true);
    }
    co_return false;
  }
  // Attached only after its own load has ended and this call is known to be current.
  holder->SetParent(GameObject());
  co_return true;
}

engine::Task<bool> CharacterHolder::SetTitle(std::optional<std::vector<int>> ids, float scale,
                                             float beginPosY, float lineGap, bool clearInvalid) {
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  // Overtakes a SetTitle that is still waiting. A finished InitSpine and a recycle raise the same
  // counter, so they stop this call in the same way.
  const int version = ++title_version_;
  character_detail::TitleLayout<CommonSFHolder> layout;
  layout.overtaken = [this, version] { return version != title_version_ || GameObjectInvalid(); };
  // Passed as a call returning a reference, so the layout works on the holder's present list and
  // not on a copy taken at the start.
  layout.list = [this]() -> std::optional<TitleList>& { return title_holders_; };
  layout.init = [](const std::shared_ptr<CommonSFHolder>& t, int id) { return t->InitSF(id, 1, 0, 0); };
  layout.place = [this, scale, beginPosY, lineGap](const std::shared_ptr<CommonSFHolder>& t, int k) {
    t->SetParent(GameObject());
    t->SetScale({scale, scale});
    t->SetPosition(Vector2{0, beginPosY + lineGap * static_cast<float>(k)});
  };
  co_return co_await layout.Run(std::move(ids), clearInvalid);
}

void CharacterHolder::SetNickname(const std::string& nickname, int fontSize, float yPos, float scale) {
  engine::GameObject* text = GameObjectInvalid() ? nullptr : textNickname.Get();
  if (!text) return;
  // An empty name only hides the label; its text, size and place stay as they were until a name is
  // set again.
  text->SetActive(!nickname.empty());
  if (nickname.empty()) return;
  if (auto* label = text->GetComponent<engine::Text>()) {
    label->SetText(nickname);
    label->SetFontSize(fontSize);
  }
  text->SetLocalScale({scale, scale, 1});
  Vector3 p = text->localPosition();
  // Only the height comes from the caller; x and z keep their present values.
  text->SetLocalPosition({p.x, yPos, p.z});
}

/* EXTRA SKELETONS */

engine::Task<bool> CharacterHolder::AddCustomSpine(int type, int fileID, Vector2 pos, float scale,
                                                   int siblingIndex) {
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  const SpineFileConfigItem* row = FindSpineFileRow(fileID, false);
  if (!row) co_return false;
  // A share of the dictionary in use now. If script assigns another one during an await, the
  // pointers differ and gone answers true.
  auto dict = CustomSpineDataDict;
  std::shared_ptr<CustomSpineData>& slot = (*dict)[type];
  if (!slot) {
    slot = std::make_shared<CustomSpineData>();
  }
  // Held apart from the map, since removing the type during an await would destroy the slot that
  // the reference names.
  std::shared_ptr<CustomSpineData> data = slot;
  data->spineFileCfg = row;
  data->spineFileId = fileID;
  // Removed, cleared or replaced while this call waited.
  auto gone = [this, dict, type, data] {
    if (GameObjectInvalid() || dict != CustomSpineDataDict) return true;
    auto it = dict->find(type);
    return it == dict->end() || it->second != data;
  };
  // An entry that already has a holder keeps it: a second call for the type moves that holder and
  // loads the new file into it.
  if (!data->holder) {
    auto holder = co_await CommonSpineHolder::Create();
    if (gone()) {
      if (holder) holder->Recycle(true);
      co_return false;
    }
    if (!holder) co_return false;
    if (data->holder) {
      // Another call of this type made one meanwhile: one holder per type.
      holder->Recycle(true);
    } else {
      data->holder = holder;
    }
  }
  auto holder = data->holder;
  holder->SetParent(GameObject());
  SetCustomSpineTransform(type, pos, scale, siblingIndex);
  // The result is not used, so a file that fails to load still gives true as long as the entry is
  // in place.
  co_await holder->InitSpine(fileID);
  if (gone()) co_return false;
  co_return true;
}

void CharacterHolder::RemoveCustomSpine(int type) {
  auto it = CustomSpineDataDict->find(type);
  if (it == CustomSpineDataDict->end()) return;
  auto data = it->second;
  // Taken out before Clear, so an AddCustomSpine waiting on this type finds it gone and answers
  // false.
  CustomSpineDataDict->erase(it);
  if (data) data->Clear();
}

void CharacterHolder::ClearCustomSpines() {
  std::map<int, std::shared_ptr<CustomSpineData>> entries;
  // Works on a local map, so code that adds or removes a type while Clear runs cannot invalidate
  // the loop. The dictionary object itself stays, and script's reference to it remains good.
  entries.swap(*CustomSpineDataDict);
  for (auto& [type, data] : entries)
    if (data) data->Clear();
}

void CharacterHolder::SetCustomSpineTransform(int type, Vector2 pos, float scale, int siblingIndex) {
  auto it = CustomSpineDataDict->find(type);
  if (it == CustomSpineDataDict->end() || !it->second || !it->second->holder) return;
  engine::GameObject* extra = it->second->holder->GameObject();
  auto* rect = extra ? extra->GetComponent<engine::RectTransform>() : nullptr;
  // Without a RectTransform nothing is applied, not even the scale or the sibling index.
  if (!rect) return;
  engine::GameObject* root = GameObject();
  // -1 stands for the child count: with 4 children the index becomes 4, one past the last.
  // AddCustomSpine parents the extra first, so it is already counted.
  if (siblingIndex == -1 && root) siblingIndex = root->childCount();
  rect->SetAnchoredPosition(pos);
  extra->SetLocalScale({scale, scale, 0});
  extra->SetSiblingIndex(siblingIndex);
}

/* OUTFIT */

engine::Task<bool> CharacterHolder::ChangeSlot(int aniClipID,
                                               std::shared_ptr<ChangeSlotCancelToken> cancelToken) {
  (void)cancelToken;
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  // The shared code can run script that recycles this holder, so it gets calls that look up the
  // renderer and the recycled state anew. The share in keep holds the object itself until the
  // result is returned.
  co_return character_detail::ChangeSlot(
      aniClipID, kOutfitTexts, [this]() -> engine::SkeletonRenderer* { return _skeletonGraphicShow.Get(); },
      [this] { return GameObjectInvalid(); }, _sourceRegionAttachmentMap);
}

void CharacterHolder::RestoreSourceSlot(int part) {
  if (GameObjectInvalid()) return;
  character_detail::RestoreSourceSlot(part, kOutfitTexts, _skeletonGraphicShow.Get(),
                                      _sourceRegionAttachmentMap);
}

/* COMMON SKELETAL OPERATIONS */

bool CharacterHolder::SkeletonValid() const {
  return SpineSkeletonValid(Recycled(), _spineFileConfig, _skeletonGraphicShow.Get());
}

void CharacterHolder::PlayAni(int ani, float timeScale, bool loop, bool force) {
  // The dereferences of the renderer and the row below rely on this check.
  if (!SkeletonValid()) return;
  engine::SkeletonGraphic* r = _skeletonGraphicShow.Get();
  // For the kind already playing, only the speed below changes; force restarts it from the
  // beginning.
  if (force || ani != current_ani_) {
    StartSpineAni(*r, *_spineFileConfig, ani, loop);
    current_ani_ = ani;  // only once the animation started
  }
  r->timeScale = timeScale;
}

void CharacterHolder::SetTimeScale(float t) {
  if (engine::SkeletonGraphic* r = GameObjectInvalid() ? nullptr : _skeletonGraphicShow.Get())
    r->timeScale = t;
}

void CharacterHolder::ResetAni() {
  engine::SkeletonGraphic* r = GameObjectInvalid() ? nullptr : _skeletonGraphicShow.Get();
  if (!r) return;
  // Forgets the kind, so that playing the same nonzero one again starts it without force.
  current_ani_ = 0;
  if (r->state()) r->state()->ClearTracks();
  if (r->skeleton()) r->skeleton()->SetToSetupPose();
}

float CharacterHolder::GetAniDuration(int kind) const {
  if (GameObjectInvalid() || !_spineFileConfig) return 0;
  return SpineAniDuration(_skeletonGraphicShow.Get(), *_spineFileConfig, kind);
}

void CharacterHolder::SetDirection(bool isLeft) {
  is_left_ = isLeft;
  if (GameObjectInvalid() || !_spineFileConfig) return;
  // The flag is true when the wanted side differs from the row's initial one: a row with true and
  // isLeft true passes false, and isLeft false passes true.
  ApplySpineDirection(_skeletonGraphicShow.Get(), isLeft != _spineFileConfig->InitDirection());
}

void CharacterHolder::SetSkin(const std::string& skin) {
  if (GameObjectInvalid()) return;
  SetCharacterSkin(_skeletonGraphicShow.Get(), _spineFileConfig, skin);
}

void CharacterHolder::SetVisible(bool v) { SetActive(v); }

void CharacterHolder::SetScale(float x, float y) {
  if (!SkeletonValid()) return;
  // The root stays at 1, so that titles, effect and extra skeletons parented to it are not scaled
  // along with the body and its shadow.
  GameObject()->SetLocalScale({1, 1, 1});
  _skeletonGraphicShow->gameObject()->SetLocalScale({x, y, 1});
  if (engine::Image* shadow = _imageShadow.Get()) shadow->gameObject()->SetLocalScale({x, y, 1});
  scale_value_ = {x, y, 1};
}

void CharacterHolder::SetFreeze(bool v) {
  if (engine::SkeletonGraphic* r = GameObjectInvalid() ? nullptr : _skeletonGraphicShow.Get()) r->freeze = v;
}

void CharacterHolder::SetShadowActive(bool flag) {
  if (engine::Image* shadow = GameObjectInvalid() ? nullptr : _imageShadow.Get())
    shadow->gameObject()->SetActive(flag);
}

Vector2 CharacterHolder::GetPos() const {
  if (auto* rect = RootRect()) return rect->anchoredPosition();
  return LocalPosition_V2();
}

void CharacterHolder::SetPos(float x, float y) {
  if (auto* rect = RootRect()) {
    // Moves the anchored position, the same value GetPos reads, so a position read and written
    // back leaves the root in place.
    rect->SetAnchoredPosition({x, y});
  } else if (engine::GameObject* root = GameObject()) {
    root->SetLocalPosition({x, y, root->localPosition().z});
  }
}

Vector2 CharacterHolder::Get3DPos() const { return Position_V2(); }

int CharacterHolder::FileId() const { return _spineFileConfig ? _spineFileConfig->Id() : 0; }
int CharacterHolder::EffFileId() const { return _effSpineFileConfig ? _effSpineFileConfig->Id() : 0; }

/* HIT SHAKE */

void CharacterHolder::DoHitShake(bool isleft, float timeScale, float disScale) {
  if (GameObjectInvalid()) return;
  // Puts the root back first. With an origin of 100 and a present x of 108, the new shake would
  // otherwise take 108 as its origin and the character would drift with each hit.
  if (_hitShaking) StopHitShake();
  if (!_hitShakeCurve) {
    const std::shared_ptr<const engine::AnimationCurve> curve = HitShakeCurveSlot::Get();
    if (!curve || curve->length() == 0) {
      engine::LogWarning("CharacterHolder.DoHitShake: no hit shake curve; the character stays in place");
      return;
    }
    // A copy kept for the life of the holder: a curve put in the slot later is not picked up once
    // this one is set.
    _hitShakeCurve = *curve;
    // The time of the last key is the length of the shake.
    _hitShakeCurveDuration = curve->keys().back().time;
  }
  // Update places the root from this origin each time, so a SetPos made elsewhere during a shake
  // is overwritten by the next Update.
  _hitShakeOriginPosition = GetPos();
  _hitShakeIsLeft = isleft;
  _hitShakeTimeScale = timeScale;
  _hitShakeDisScale = disScale;
  _hitShaking = true;
  _hitShakeTime = 0;
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void CharacterHolder::Update(float deltaTime) {
  // A recycle clears the shake flag without calling StopHitShake, so a holder that is still
  // registered takes itself off here.
  if (GameObjectInvalid()) {
    Updatable::UpdatableMgr::Inst()->TryOff(this);
    return;
  }
  if (!_hitShaking || !_hitShakeCurve) return;
  const float v = _hitShakeCurve->Evaluate(_hitShakeTime);
  // With an origin x of 100, a disScale of 10 and a curve value of 0.5, x is 95 for left and 105
  // for right. Height stays at the origin's.
  SetPos(_hitShakeOriginPosition.x + _hitShakeDisScale * v * (_hitShakeIsLeft ? -1.0f : 1.0f),
         _hitShakeOriginPosition.y);
  // Advanced after the curve is read, so the first Update shows time 0. The shake ends by itself
  // only with a timeScale above 0; at 0 the clock stands still.
  _hitShakeTime += _hitShakeTimeScale * deltaTime;
  // A NaN clock never reaches the end; stop rather than shake forever.
  if (!(_hitShakeTime < _hitShakeCurveDuration)) StopHitShake();
}

void CharacterHolder::StopHitShake() {
  if (!_hitShaking) return;
  // Cleared before the rest, so a repeated call returns at once and does not move the root back to
  // an old origin.
  _hitShaking = false;
  SetPos(_hitShakeOriginPosition.x, _hitShakeOriginPosition.y);
  Updatable::UpdatableMgr::Inst()->TryOff(this);
}

/* LIFE CYCLE */

void CharacterHolder::Recycle(bool removeFromParent) {
  if (!Recycled() && !GameObject()) {
    // The root is gone (destroyed from outside): nothing to park, but the
    // shared copy and the attached holders are still let go of.
    OnRecycled();
    return;
  }
  AbstractGameObjectHolder::Recycle(removeFromParent);
}

void CharacterHolder::OnRecycled() {
  // All three counters move before anything is let go, so loads, titles and effects still waiting
  // find themselves overtaken when they resume.
  _spineInitVersion.Bump();
  ++title_version_;
  ++eff_version_;
  ReleaseSpineData();
  AbstractGameObjectHolder::OnRecycled();
  _hitShaking = false;
  _spineFileConfig = nullptr;
  character_detail::RecycleTitles(title_holders_);
  _effSpineFileConfig = nullptr;
  // The move empties the field before Recycle runs, so an InitEffSpine that resumes later no
  // longer sees its holder there.
  if (auto eff = std::move(eff_spine_holder_)) eff->Recycle(true);
  ClearCustomSpines();
}

void CharacterHolder::Destroy() {
  _spineInitVersion.Bump();
  // Released ahead of the base's Destroy, while the renderer that the release is given can still
  // be reached through its handle.
  ReleaseSpineData();
  AbstractGameObjectHolder::Destroy();
}

}  // namespace GOHolder
