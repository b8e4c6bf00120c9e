// The world-space character holder. Storage and re-entrancy as the UI
// character's (character_holder.cpp): owned title and extra holders, children
// by handle, a share of the holder kept by every awaiting operation.
#include "src/holders/character2_holder.h"

#include <functional>

namespace GOHolder {

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr character_detail::OutfitTexts kOutfitTexts{"CharacterHolder2", "_skeletonAnimationShow"};

/// The active world renderers at and below `go`, in hierarchy order.
void CollectRenderers(engine::GameObject* go, std::vector<engine::SkeletonAnimation*>& out) {
  // An inactive object ends the walk for its whole branch, while a disabled renderer is only left
  // out itself: the objects below it are still visited.
  if (!go->activeInHierarchy()) return;
  for (auto* r : go->GetComponents<engine::SkeletonAnimation>())
    if (r->enabled()) out.push_back(r);
  for (engine::GameObject* ch : go->children()) CollectRenderers(ch, out);
}
}  // namespace

Character2Holder::Character2Holder() = default;
Character2Holder::~Character2Holder() = default;

std::shared_ptr<Character2Holder> Character2Holder::Self() {
  // Needs a holder already owned by a shared pointer, since shared_from_this throws otherwise. The
  // awaiting methods hold the result in keep.
  return std::static_pointer_cast<Character2Holder>(shared_from_this());
}

void Character2Holder::ParsePropertys() {
  _spriteRendererShadow = FindComponent<engine::SpriteRenderer>("SpriteRenderer_shadow");
  _skeletonAnimationShow = FindComponent<engine::SkeletonAnimation>("SkeletonAnimation_show");
}

/* LOADING */

bool Character2Holder::LoadStale(int version) const {
  // Asked after the await: true once a newer load or a recycle has moved the version, the root is
  // gone or the renderer child no longer exists.
  return !load_version_.IsCurrent(version) || GameObjectInvalid() || !_skeletonAnimationShow;
}

engine::Task<bool> Character2Holder::InitSpine(int fileID) {
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  // Taken before the row lookup, so even a call for a missing row overtakes an InitSpine that is
  // still waiting.
  const int version = load_version_.Begin();
  _spineFileConfig = FindSpineFileRow(fileID, true);
  if (!_spineFileConfig || _spineFileConfig->FileName().empty()) co_return false;
  auto asset = co_await LoadSpineDataAsset(SpineDataLocation(*_spineFileConfig));
  if (LoadStale(version) || !asset) co_return false;
  engine::SkeletonAnimation* renderer = _skeletonAnimationShow.Get();
  auto copy = engine::SkeletonDataAsset::CreateRuntimeInstance(*asset, 0.01f, true);
  // Read before the set-up replaces it. The old copy is destroyed only once the renderer has
  // switched to the new one, so the renderer is never left on destroyed data.
  auto previous = renderer->skeletonDataAsset;
  SetUpSkeletonAnimation(*renderer, copy);
  // The copy the renderer showed before was its own.
  if (previous && previous != copy) previous->Destroy();
  if (!renderer->valid()) co_return false;
  // Titles and saved attachments belong to the skeleton just replaced; the raised version also
  // overtakes a SetTitle that is still waiting.
  ++title_version_;
  character_detail::RecycleTitles(title_holders_);
  title_holders_.emplace();
  _sourceRegionAttachmentMap.reset();
  current_ani_ = 0;
  co_return true;
}

engine::Task<bool> Character2Holder::SetTitle(std::optional<std::vector<int>> ids, float scale,
                                              float beginPosY, float lineGap, bool clearInvalid) {
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  const int version = ++title_version_;
  character_detail::TitleLayout<CommonSFHolder2> layout;
  layout.overtaken = [this, version] { return version != title_version_ || GameObjectInvalid(); };
  layout.list = [this]() -> std::optional<TitleList>& { return title_holders_; };
  layout.init = [](const std::shared_ptr<CommonSFHolder2>& t, int id) { return t->InitSF(id, 1, 0, 0, 0); };
  layout.place = [this, scale, beginPosY, lineGap](const std::shared_ptr<CommonSFHolder2>& t, int k) {
    t->SetParent(GameObject());
    t->SetScale({scale, scale});
    // Titles are spaced by lineGap from beginPosY: with 100 and 20, index 2 lands at y = 140.
    t->SetPosition(Vector2{0, beginPosY + lineGap * static_cast<float>(k)});
  };
  co_return co_await layout.Run(std::move(ids), clearInvalid);
}

/* EXTRA SKELETONS */

engine::Task<bool> Character2Holder::AddCustomSpine(int type, int fileID, Vector2 pos, float scale,
                                                    int siblingIndex) {
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  const SpineFileConfigItem* row = FindSpineFileRow(fileID, false);
  if (!row) co_return false;
  // Script can assign another dictionary during the wait. This share keeps the one used here alive
  // and lets gone notice the switch.
  auto dict = CustomSpineDataDict;
  std::shared_ptr<CustomSpineData>& slot = (*dict)[type];
  if (!slot) slot = std::make_shared<CustomSpineData>();
  // The slot reference would dangle if the type were removed during an await, so the later steps
  // use this share instead.
  std::shared_ptr<CustomSpineData> data = slot;
  data->spineFileCfg = row;
  data->spineFileId = fileID;
  auto gone = [this, dict, type, data] {
    if (GameObjectInvalid() || dict != CustomSpineDataDict) return true;
    auto it = dict->find(type);
    return it == dict->end() || it->second != data;
  };
  if (!data->holder2) {
    auto holder = co_await CommonSpine2Holder::Create();
    if (gone()) {
      if (holder) holder->Recycle(true);
      co_return false;
    }
    if (!holder) co_return false;
    // Two calls for one type can both wait in Create. The first to return stores its holder; the
    // other recycles its own and goes on with the stored one.
    if (data->holder2) {
      holder->Recycle(true);  // one holder per type
    } else {
      data->holder2 = holder;
    }
  }
  auto holder = data->holder2;
  holder->SetParent(GameObject());
  SetCustomSpineTransform(type, pos, scale, siblingIndex);
  co_await holder->InitSpine(fileID);
  // True means that the entry is still in place, not that the file loaded: the result of the inner
  // InitSpine is not used.
  co_return !gone();
}

void Character2Holder::RemoveCustomSpine(int type) {
  auto it = CustomSpineDataDict->find(type);
  if (it == CustomSpineDataDict->end()) return;
  auto data = it->second;
  // Erased before Clear, so that code running during Clear no longer finds the type; data keeps
  // the entry alive until the end.
  CustomSpineDataDict->erase(it);
  if (data) data->Clear();
}

void Character2Holder::ClearCustomSpines() {
  std::map<int, std::shared_ptr<CustomSpineData>> entries;
  // The swap empties the dictionary before the first Clear, so a change made to it meanwhile
  // cannot disturb this loop.
  entries.swap(*CustomSpineDataDict);
  for (auto& [type, data] : entries)
    if (data) data->Clear();
}

void Character2Holder::SetCustomSpineTransform(int type, Vector2 pos, float scale, int siblingIndex) {
  auto it = CustomSpineDataDict->find(type);
  if (it == CustomSpineDataDict->end() || !it->second || !it->second->holder2) return;
  engine::GameObject* extra = it->second->holder2->GameObject();
  if (!extra) return;
  engine::GameObject* root = GameObject();
  if (siblingIndex == -1 && root) siblingIndex = root->childCount();
  extra->SetLocalPosition({pos.x, pos.y, 0});
  extra->SetLocalScale({scale, scale, 0});
  extra->SetSiblingIndex(siblingIndex);
}

/* OUTFIT */

engine::Task<bool> Character2Holder::ChangeSlot(int aniClipID,
                                                std::shared_ptr<ChangeSlotCancelToken> cancelToken) {
  (void)cancelToken;
  if (GameObjectInvalid()) co_return false;
  auto keep = Self();
  // The renderer and the recycled check go in as calls, not values, so the shared code can ask
  // afresh after a step that ran script.
  co_return character_detail::ChangeSlot(
      aniClipID, kOutfitTexts, [this]() -> engine::SkeletonRenderer* { return _skeletonAnimationShow.Get(); },
      [this] { return GameObjectInvalid(); }, _sourceRegionAttachmentMap);
}

void Character2Holder::RestoreSourceSlot(int part) {
  if (GameObjectInvalid()) return;
  character_detail::RestoreSourceSlot(part, kOutfitTexts, _skeletonAnimationShow.Get(),
                                      _sourceRegionAttachmentMap);
}

/* COMMON SKELETAL OPERATIONS */

bool Character2Holder::SkeletonValid() const {
  return SpineSkeletonValid(Recycled(), _spineFileConfig, _skeletonAnimationShow.Get());
}

void Character2Holder::PlayAni(int ani, float timeScale, bool loop, bool force) {
  if (!SkeletonValid()) return;
  engine::SkeletonAnimation* r = _skeletonAnimationShow.Get();
  // A repeated kind is not restarted and its loop argument is ignored; only the speed changes.
  // PlayAni(3, 1, true, false) followed by PlayAni(3, 2, true, false) goes on at double speed.
  if (force || ani != current_ani_) {
    StartSpineAni(*r, *_spineFileConfig, ani, loop);
    current_ani_ = ani;
  }
  r->timeScale = timeScale;
}

void Character2Holder::SetTimeScale(float t) {
  if (auto* r = GameObjectInvalid() ? nullptr : _skeletonAnimationShow.Get()) r->timeScale = t;
}

void Character2Holder::ResetAni() {
  auto* r = GameObjectInvalid() ? nullptr : _skeletonAnimationShow.Get();
  if (!r) return;
  current_ani_ = 0;
  if (r->state()) r->state()->ClearTracks();
  if (r->skeleton()) r->skeleton()->SetToSetupPose();
}

float Character2Holder::GetAniDuration(int kind) const {
  if (GameObjectInvalid() || !_spineFileConfig) return 0;
  return SpineAniDuration(_skeletonAnimationShow.Get(), *_spineFileConfig, kind);
}

void Character2Holder::SetDirection(bool isLeft) {
  // Kept even when there is nothing to turn, so IsLeft answers the last request.
  is_left_ = isLeft;
  if (GameObjectInvalid() || !_spineFileConfig) return;
  ApplySpineDirection(_skeletonAnimationShow.Get(), isLeft != _spineFileConfig->InitDirection());
}

void Character2Holder::SetSkin(const std::string& skin) {
  if (GameObjectInvalid()) return;
  SetCharacterSkin(_skeletonAnimationShow.Get(), _spineFileConfig, skin);
}

void Character2Holder::SetVisible(bool v) { SetActive(v); }

void Character2Holder::SetScale(float x, float y) {
  if (!SkeletonValid()) return;
  // The scale goes on the skeleton and the shadow while the root is held at 1, so titles and extra
  // skeletons under the root keep their own size.
  GameObject()->SetLocalScale({1, 1, 1});
  _skeletonAnimationShow->gameObject()->SetLocalScale({x, y, 1});
  if (auto* shadow = _spriteRendererShadow.Get()) shadow->gameObject()->SetLocalScale({x, y, 1});
}

void Character2Holder::SetShadowActive(bool flag) {
  if (auto* shadow = GameObjectInvalid() ? nullptr : _spriteRendererShadow.Get())
    shadow->gameObject()->SetActive(flag);
}

Vector2 Character2Holder::GetPos() const { return LocalPosition_V2(); }
// Sets z to 0 whatever depth the root had.
void Character2Holder::SetPos(float x, float y) { SetLocalPosition({x, y, 0}); }
Vector2 Character2Holder::Get3DPos() const { return Position_V2(); }

void Character2Holder::SetSortOrder(int layerId, int orderStart) {
  engine::GameObject* root = GameObject();
  if (!root) return;
  std::vector<engine::SkeletonAnimation*> renderers;
  CollectRenderers(root, renderers);
  const int n = static_cast<int>(renderers.size());
  for (int i = 0; i < n; ++i) {
    renderers[i]->sortingLayerID = layerId;
    // With orderStart 10 and three renderers these get 10, 11 and 12, and the titles start at 13.
    // An empty title entry still uses up its number.
    renderers[i]->sortingOrder = orderStart + i;
  }
  if (!title_holders_) return;
  const auto titles = *title_holders_;  // a title's sorting never reaches back here
  for (size_t j = 0; j < titles.size(); ++j)
    if (titles[j]) titles[j]->SetSortOrder(layerId, orderStart + n + static_cast<int>(j));
}

/* LIFE CYCLE */

void Character2Holder::Recycle(bool removeFromParent) {
  if (!GameObject()) return;  // gone (or parked already): Recycled stays as it was
  AbstractGameObjectHolder::Recycle(removeFromParent);
}

void Character2Holder::OnRecycled() {
  // The versions move first, so an InitSpine or SetTitle waiting across the recycle finds itself
  // overtaken when it resumes.
  load_version_.Bump();
  ++title_version_;
  AbstractGameObjectHolder::OnRecycled();
  _spineFileConfig = nullptr;
  character_detail::RecycleTitles(title_holders_);
  ClearCustomSpines();
}

}  // namespace GOHolder
