/*
 * Shows one picture on a pooled UI object, with an optional effect skeleton, and steps its
 * fade-out and scale-in frame by frame. The picture comes from an awaited texture load or straight
 * from the map's sprite cache, and both paths end in SetSprite. Awaiting work takes a number from
 * a generation counter and compares it afterwards, so a recycle or a newer call cuts it off.
 * Starting a fade or a scale-in sets a flag and registers with the update manager, and Update does
 * the rest. SetScale must come before DoScaleIn, since it stores the size to grow to.
 */
#include "src/holders/common_image_holder.h"

#include <algorithm>
#include <cmath>

#include "engine/render/rect_transform.h"
#include "src/battle/map/map_mgr.h"
#include "src/content/assets/asset_mgr.h"

namespace GOHolder {

using engine::Vector2;
using engine::Vector3;

void CommonImageHolder::ParsePropertys() { image_ = FindComponent<engine::Image>(kImageChild); }

// Raising both counters makes an InitImage or InitEffSpine that is still awaiting find itself
// stale when it resumes.
void CommonImageHolder::OnRecycled() {
  ++image_generation_;
  ++eff_generation_;
  AbstractGameObjectHolder::OnRecycled();
  _effSpineFileConfig = nullptr;
  // Moved out first, so eff_ is already empty while the effect's own recycle runs.
  if (auto eff = std::move(eff_)) {
    eff_.reset();
    eff->Recycle(true);
  }
}

/* PICTURES */

engine::Task<bool> CommonImageHolder::InitImage(std::string url) {
  auto keep = weak_from_this().lock();  // the script may drop the holder while the texture loads
  if (GameObjectInvalid()) co_return false;
  unsigned generation = ++image_generation_;
  std::shared_ptr<engine::Texture2D> texture;
  try {
    texture = co_await AssetMgr::Inst()->LoadAssetAsync<engine::Texture2D>(url);
  } catch (const std::exception& e) {
    engine::LogError("CommonImageHolder.InitImage: " + url + ": " + e.what());
  }
  // A failed load arrives here with a null texture and answers false, leaving the previous picture
  // in place.
  if (GameObjectInvalid() || generation != image_generation_ || !texture) co_return false;
  auto sprite = engine::Sprite::Create(
      texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())},
      {0.5f, 0.5f});
  SetSprite(std::move(sprite));
  co_return true;
}

// A cache miss returns before the counter is raised, so a texture still loading may yet be shown.
bool CommonImageHolder::InitCfg(int cfgId) {
  if (GameObjectInvalid()) return false;
  const auto& cache = MapMgr::Inst()->CellResCache;
  auto it = cache.find(cfgId);
  if (it == cache.end() || !it->second) {
    engine::LogError(kNoSprite + std::to_string(cfgId));
    return false;
  }
  // A newer picture than any texture still loading.
  ++image_generation_;
  SetSprite(it->second);
  return true;
}

// Every new picture starts at its native size, centred on the root and opaque, which also undoes a
// partly faded alpha.
void CommonImageHolder::SetSprite(std::shared_ptr<engine::Sprite> sp) {
  engine::Image* image = imageImage();
  if (!image) return;
  image->SetSprite(std::move(sp));
  image->SetNativeSize();
  image->gameObject()->SetLocalPosition({0, 0, 0});
  SetAlpha(1);
}

/* EFFECT SKELETON */

engine::Task<bool> CommonImageHolder::InitEffSpine(int fileID) {
  auto keep = weak_from_this().lock();
  if (GameObjectInvalid()) co_return false;
  const auto* table = ConfigMgr::SpineFileConfig();
  _effSpineFileConfig = table ? table->Get(fileID) : nullptr;
  if (!_effSpineFileConfig) co_return false;
  unsigned generation = ++eff_generation_;
  // Checked after each of the two awaits, because the holder can be recycled or called again
  // during either one.
  auto stale = [&] { return GameObjectInvalid() || generation != eff_generation_; };
  std::shared_ptr<CommonSpineHolder> h = co_await CommonSpineHolder::Create();
  if (!h) co_return false;
  // The new skeleton is not in eff_ yet, so nothing else would return it to its pool.
  if (stale()) {
    h->Recycle(true);
    co_return false;
  }
  // The effect it replaces goes back to its pool instead of staying shown unowned.
  if (auto old = std::move(eff_); old && old != h) old->Recycle(true);
  eff_ = h;
  bool loaded = co_await h->InitSpine(fileID);
  // A newer call may have raised the counter while eff_ still holds this skeleton; it is then
  // cleared before the recycle, so that eff_ never keeps a recycled holder.
  if (stale() || eff_ != h) {
    if (eff_ == h) eff_.reset();
    h->Recycle(true);
    co_return false;
  }
  h->SetParent(GameObject());
  co_return loaded;
}

/* PLACEMENT */

void CommonImageHolder::SetOffsetByCellIndexAndType(int cellIndex, int type) {
  // The index is folded to a base cell, whose content offset for this type gives the pivot and the
  // scale. A negative index, an index past the list or a cell without an entry falls back to a
  // default CellOffset.
  engine::Image* image = imageImage();
  if (!image) return;
  std::shared_ptr<LevelEditor::Setting::CellOffset> offset;
  MapMgr* map = MapMgr::Inst();
  const auto& config = map->CurrentMapConfig();
  if (cellIndex >= 0 && config && config->CellList) {
    int folded = map->GetBaseCellIndex(cellIndex);
    const auto& cells = *config->CellList;
    if (folded >= 0 && static_cast<size_t>(folded) < cells.size()) {
      const auto& cell = cells[static_cast<size_t>(folded)];
      if (cell && cell->ContentOffset)
        if (const auto* found = cell->ContentOffset->Find(static_cast<EditorCellType>(type))) offset = *found;
    }
  }
  LevelEditor::Setting::CellOffset use = offset ? *offset : LevelEditor::Setting::CellOffset{};
  if (auto* rt = image->rectTransform()) rt->SetPivot(use.Offset);
  image->gameObject()->SetLocalScale({is_left_ ? -use.Scale.x : use.Scale.x, use.Scale.y, 1});
}

// The root stays at 1 and the picture child carries the scale, so the two never multiply. _scale
// also becomes the target of the scale-in.
void CommonImageHolder::SetScale(float x, float y) {
  engine::GameObject* root = GameObject();
  if (!root) return;
  _scale = {x, y};
  root->SetLocalScale({1, 1, 1});
  if (engine::Image* image = imageImage()) image->gameObject()->SetLocalScale({x, y, 1});
}

void CommonImageHolder::SetSize(float w, float h) {
  engine::Image* image = imageImage();
  if (auto* rt = image ? image->rectTransform() : nullptr) rt->SetSizeDelta({w, h});
}

Vector2 CommonImageHolder::GetPos() const {
  engine::GameObject* root = GameObject();
  auto* rt = root ? root->GetComponent<engine::RectTransform>() : nullptr;
  return rt ? rt->anchoredPosition() : Vector2{0, 0};
}

Vector2 CommonImageHolder::Get3DPos() const {
  Vector3 p = Position();
  return {p.x, p.y};
}

void CommonImageHolder::SetPos(float x, float y) {
  engine::GameObject* root = GameObject();
  if (auto* rt = root ? root->GetComponent<engine::RectTransform>() : nullptr)
    rt->SetAnchoredPosition({x, y});
}

void CommonImageHolder::SetEulerAngle(float x, float y, float z) { SetLocalEulerAngles({x, y, z}); }

void CommonImageHolder::SetDirection(bool isLeft) {
  if (GameObjectInvalid()) return;
  is_left_ = isLeft;
  if (engine::Image* image = imageImage()) {
    Vector3 s = image->gameObject()->localScale();
    // The sign is dropped first, so calling this twice with the same side does not flip the
    // picture back.
    float x = std::fabs(s.x);
    image->gameObject()->SetLocalScale({isLeft ? x : -x, s.y, 1});
  }
}

/* FADE AND SCALE */

float CommonImageHolder::GetAlpha() const {
  engine::Image* image = imageImage();
  return image ? image->color().a : 1.0f;
}

void CommonImageHolder::SetAlpha(float a) {
  engine::Image* image = imageImage();
  if (!image) return;
  engine::Color c = image->color();
  // std::clamp would let a NaN through, since its comparisons are all false, so NaN becomes 0.
  c.a = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
  image->SetColor(c);
}

// The option arrives as a plain number; anything outside 0 to 3 becomes None, and the faded
// picture then stays in place.
void CommonImageHolder::DoFadeOut(int overOption) {
  if (GameObjectInvalid()) return;
  _fading = true;
  _fadeOutOverOption = overOption >= 0 && overOption <= 3 ? static_cast<GOHolderOverOption>(overOption)
                                                          : GOHolderOverOption::None;
  SetAlpha(1);
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void CommonImageHolder::DoScaleIn() {
  if (GameObjectInvalid()) return;
  _scaling = true;
  if (engine::Image* image = imageImage()) image->gameObject()->SetLocalScale({0, 0, 1});
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void CommonImageHolder::Update(float deltaTime) {
  if (GameObjectInvalid()) {
    TryOffUpdates();
    return;
  }
  if (_fading) {
    float a = GetAlpha();
    // The end is noticed one frame after alpha reaches 0. At speed 1.2 and 0.1 s frames alpha
    // loses 0.12 a step, is clamped to 0 on the ninth and the tenth frame runs the over option.
    if (a > 0) {
      SetAlpha(a - fade_out_speed_ * deltaTime);
    } else {
      _fading = false;
      // Unregisters before the holder ends, and the cases that end it return at once so nothing
      // touches it afterwards.
      TryOffUpdates();
      switch (_fadeOutOverOption) {
        case GOHolderOverOption::Recycle:
          Recycle(false);
          return;
        case GOHolderOverOption::RecycleAndRemoveFromParent:
          Recycle(true);
          return;
        case GOHolderOverOption::Destory:
          Destroy();
          return;
        case GOHolderOverOption::None:
          break;
      }
    }
  }
  if (!_fading && !_scaling) {
    TryOffUpdates();
    return;
  }
  if (_scaling) {
    engine::Image* image = imageImage();
    if (!image) return;
    Vector3 s = image->gameObject()->localScale();
    float x = s.x;
    // Only x is compared and both axes grow by it. With a target x of 1, speed 10 and 0.016 s
    // frames, x gains 0.16 a frame, reaches 1.12 on the seventh, and the eighth sets the exact
    // _scale, including its own y.
    if (x < _scale.x) {
      x = x + scale_in_speed_ * deltaTime;
      image->gameObject()->SetLocalScale({x, x, 1});
    } else {
      image->gameObject()->SetLocalScale({_scale.x, _scale.y, 1});
      _scaling = false;
    }
  }
}

}  // namespace GOHolder
