/*
 * Plays a frame-animation clip chosen by a config row on a pooled object, and fades, scales and
 * ends that object over time. Both holders start through one shared coroutine, which takes the
 * drawing component, loads the clip, swaps it in for the animator's "dft" clip and plays it. The
 * base class reads and writes colour through virtual hooks, so one fade serves a UI image and a
 * sprite renderer alike. The UI holder ticks from its InitSF onwards, while the world-space one
 * registers when a delay, fade or scale-in is asked for and unregisters when idle. SetScale must
 * precede DoScaleIn, as it stores the target.
 */
#include "src/holders/common_sf_holder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/rect_transform.h"
#include "src/content/assets/asset_mgr.h"

namespace GOHolder {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// Numbers outside 0 to 3 become None, so a bad script value leaves the holder alive after its
// fade.
GOHolderOverOption OverOptionOf(int v) {
  return v >= 0 && v <= 3 ? static_cast<GOHolderOverOption>(v) : GOHolderOverOption::None;
}

// NaN is caught first, because std::clamp would return it unchanged.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

/* SHARED */

engine::Animator* SFHolderBase::GetAnimator() const {
  return GameObjectInvalid() ? nullptr : _animatorAnimator.Get();
}

void SFHolderBase::ParsePropertys() { _animatorAnimator = FindComponent<engine::Animator>(kAnimatorChild); }

Vector2 SFHolderBase::Scale() const {
  engine::Animator* a = GetAnimator();
  if (!a) return {1, 1};
  Vector3 s = a->gameObject()->localScale();
  return {s.x, s.y};
}

// The scale goes on the animator child while the root is held at 1, so the two do not multiply.
// Scale() reads the same child back.
void SFHolderBase::SetScale(Vector2 value) {
  engine::GameObject* root = GameObject();
  if (!root) return;
  root->SetLocalScale({1, 1, 1});
  _scale = value;
  if (engine::Animator* a = GetAnimator()) a->gameObject()->SetLocalScale({value.x, value.y, 0});
}

Vector2 SFHolderBase::Position() const {
  engine::GameObject* root = GameObject();
  auto* rt = root ? root->GetComponent<engine::RectTransform>() : nullptr;
  return rt ? rt->anchoredPosition() : Vector2{0, 0};
}

void SFHolderBase::SetPosition(Vector2 value) {
  engine::GameObject* root = GameObject();
  if (auto* rt = root ? root->GetComponent<engine::RectTransform>() : nullptr) rt->SetAnchoredPosition(value);
}

float SFHolderBase::Speed() const {
  engine::Animator* a = GetAnimator();
  return a ? a->speed() : 0.0f;
}

void SFHolderBase::SetSpeed(float value) {
  if (engine::Animator* a = GetAnimator()) a->SetSpeed(value);
}

// Measures the first clip only, warns when there are more, and gives 0 without a controller or
// clips. The length is the clip's own and is not divided by Speed().
float SFHolderBase::AnimatonClipDuration() const {
  engine::Animator* a = GetAnimator();
  auto controller = a ? a->runtimeAnimatorController() : nullptr;
  if (!controller) return 0;
  auto clips = controller->animationClips();
  if (clips.size() > 1) engine::LogWarning(kClipsWarning);
  if (clips.empty()) return 0;
  return clips.front()->length();
}

// Reads 1 until InitSF has taken a drawing component, since HasDrawing() is false before that.
float SFHolderBase::Alpha() const {
  if (!GetAnimator() || !HasDrawing()) return 1;
  return DrawingColor().a;
}

void SFHolderBase::SetAlpha(float value) {
  if (!GetAnimator() || !HasDrawing()) return;
  Color c = DrawingColor();
  c.a = Clamp01(value);
  SetDrawingColor(c);
}

void SFHolderBase::SetDoFadeOutCD(float cd, int overOption) {
  if (GameObjectInvalid()) return;
  // An endless or NaN delay could never count down to 0, so it is stored as 0, which Update treats
  // as no delay.
  _doFadeOutCD = std::isfinite(cd) ? cd : 0.0f;
  _fadeOutOverOption = OverOptionOf(overOption);
}

// Shares _fadeOutOverOption with SetDoFadeOutCD, so whichever was called last decides how the
// holder ends.
void SFHolderBase::DoFadeOut(int overOption) {
  if (GameObjectInvalid()) return;
  _fading = true;
  _fadeOutOverOption = OverOptionOf(overOption);
  SetAlpha(1);
}

void SFHolderBase::DoScaleIn() {
  if (GameObjectInvalid()) return;
  _scaling = true;
  if (engine::Animator* a = GetAnimator()) a->gameObject()->SetLocalScale({0, 0, 1});
}

// The over option runs on the frame after alpha reaches 0, so the fully transparent state lasts
// one frame. On true the caller must stop, because the holder has been recycled or destroyed; None
// answers false and lets a scale-in go on.
bool SFHolderBase::FadeStep(float deltaTime, bool unregisterFirst) {
  float a = Alpha();
  if (a > 0) {
    SetAlpha(a - fade_out_speed_ * deltaTime);
    return false;
  }
  _fading = false;
  if (unregisterFirst) TryOffUpdates();
  switch (_fadeOutOverOption) {
    case GOHolderOverOption::Recycle:
      Recycle(false);
      return true;
    case GOHolderOverOption::RecycleAndRemoveFromParent:
      Recycle(true);
      return true;
    case GOHolderOverOption::Destory:
      Destroy();
      return true;
    case GOHolderOverOption::None:
      break;
  }
  return false;
}

// Grows both axes by x until x reaches the target, then sets the exact pair. With _scale (1, 0.5),
// speed 10 and 0.03 s frames, x runs 0.3, 0.6, 0.9, 1.2, and the fifth frame sets (1, 0.5).
void SFHolderBase::ScaleStep(float deltaTime) {
  engine::Animator* anim = GetAnimator();
  float x = Scale().x;
  if (x < _scale.x) {
    x = x + scale_in_speed_ * deltaTime;
    if (anim) anim->gameObject()->SetLocalScale({x, x, 1});
  } else {
    if (anim) anim->gameObject()->SetLocalScale({_scale.x, _scale.y, 1});
    _scaling = false;
  }
}

// The numbered steps run in order: the drawing component must be taken before the mask and the
// alpha can reach it. playTimes has to be 0 or less, since 1 or more throws at step 10, when the
// clip is already playing.
engine::Task<bool> SFHolderBase::InitSFSteps(int fileID, float speed, int playTimes, const char* folder,
                                             int mask) {
  auto keep = weak_from_this().lock();  // the script may drop the holder while the clip loads
  if (GameObjectInvalid() || !GetAnimator()) co_return false;
  unsigned generation = ++init_generation_;
  // 1. the drawing component
  TakeDrawing();
  // 2. the row (the lookup logs a missing one)
  const auto* table = ConfigMgr::SFAniFileConfig();
  sf_ani_file_config_ = table ? table->Get(fileID, true) : nullptr;
  if (!table) engine::LogError("SFAniFileConfig is not loaded; no row " + std::to_string(fileID));
  // 3. the mask interaction
  if (mask >= 0) SetMask(mask);
  // The counter was raised above, so a missing row also drops an older load that is still
  // awaiting.
  if (!sf_ani_file_config_) co_return false;
  const SFAniFileConfigItem* row = sf_ani_file_config_;
  // 4. the clip
  std::string location = std::string(folder) + row->File() + ".anim";
  std::shared_ptr<engine::AnimationClip> clip;
  try {
    clip = co_await AssetMgr::Inst()->LoadAssetAsync<engine::AnimationClip>(location);
  } catch (const std::exception& e) {
    engine::LogError(std::string("InitSF: ") + location + ": " + e.what());
  }
  // A recycle, a destruction or a newer InitSF took the holder meanwhile.
  if (GameObjectInvalid() || generation != init_generation_) co_return false;
  // Fetched again because the child may have gone during the load.
  engine::Animator* animator = GetAnimator();
  if (!animator) co_return false;
  // 5. the "dft" override, reusing the pooled object's override controller
  auto current = animator->runtimeAnimatorController();
  auto over = std::dynamic_pointer_cast<engine::AnimatorOverrideController>(current);
  // A pooled object may carry an override controller from earlier use; only its clip is swapped,
  // as wrapping it again would nest one controller in another on each InitSF.
  if (over) {
    over->SetOverride(ANIMATION_CLIP_NAME, clip);
  } else {
    over = std::make_shared<engine::AnimatorOverrideController>(current);
    over->SetOverride(ANIMATION_CLIP_NAME, clip);
    animator->SetRuntimeAnimatorController(over);
  }
  // 6., 7. speed and play
  animator->SetSpeed(speed);
  animator->Play(ANIMATION_CLIP_NAME, 0, 0);
  // 8. the offset of the UI holder
  if (PlacesOffset()) {
    size_t n = row->Offset() ? row->Offset()->size() : 0;
    // A short Offset is logged and still used, with 0 for what is missing: a single value 5 gives
    // (5, 0).
    if (n < 2) engine::LogError("SFAniFileConfig " + std::to_string(row->Id()) + " 的 Offset 少于两个值");
    float x = n > 0 ? static_cast<float>((*row->Offset())[0]) : 0.0f;
    float y = n > 1 ? static_cast<float>((*row->Offset())[1]) : 0.0f;
    animator->gameObject()->SetLocalPosition({x, y, 0});
  }
  // 9. opaque
  SetAlpha(1);
  // 10. play counts are not implemented
  if (playTimes >= 1) throw std::runtime_error(kPlayTimesError);
  // 11. the UI holder ticks from now on
  if (RegistersOnInit()) Updatable::UpdatableMgr::Inst()->TryOn(this);
  // A clip that did not load leaves the controller's own "dft" playing.
  co_return clip != nullptr;
}

/* COMMONSFHOLDER */

engine::Task<bool> CommonSFHolder::InitSF(int fileID, float speed, int playTimes, int playCompletedOption) {
  (void)playCompletedOption;
  // The folder and the row's File make the location, so File "a" loads "SF/Anim/a.anim". The -1
  // skips the mask step, which a UI image does not have.
  return InitSFSteps(fileID, speed, playTimes, "SF/Anim/", -1);
}

void CommonSFHolder::TakeDrawing() {
  engine::Animator* a = GetAnimator();
  _image = a ? a->gameObject()->GetComponent<engine::Image>() : nullptr;
}

// Opaque white stands in when no image was taken.
Color CommonSFHolder::DrawingColor() const {
  engine::Image* i = _image.Get();
  return i ? i->color() : Color{1, 1, 1, 1};
}

void CommonSFHolder::SetDrawingColor(Color c) {
  if (engine::Image* i = _image.Get()) i->SetColor(c);
}

// Does not unregister when idle, because the image must be resized each frame as the clip changes
// its sprite.
void CommonSFHolder::Update(float deltaTime) {
  if (GameObjectInvalid()) {
    TryOffUpdates();
    return;
  }
  if (engine::Image* image = _image.Get()) image->SetNativeSize();
  // A delay of 0.05 with 0.02 s frames leaves 0.03, then 0.01, and runs out on the third frame.
  // The fade takes its first step in that same call.
  if (_doFadeOutCD > 0) {
    _doFadeOutCD -= deltaTime;
    if (_doFadeOutCD <= 0) {
      _doFadeOutCD = 0;
      _fading = true;
      SetAlpha(1);
    }
  }
  if (_fading && FadeStep(deltaTime, false)) return;
  if (_scaling) ScaleStep(deltaTime);
}

/* COMMONSFHOLDER2 */

engine::Task<bool> CommonSFHolder2::InitSF(int fileID, float speed, int playTimes, int playCompletedOption,
                                           int maskInteractionModel) {
  (void)playCompletedOption;
  // A negative mask value leaves the renderer's current mask interaction as it is.
  return InitSFSteps(fileID, speed, playTimes, "SF/Anim2/", maskInteractionModel);
}

void CommonSFHolder2::TakeDrawing() {
  engine::Animator* a = GetAnimator();
  _spriteRenderer = a ? a->gameObject()->GetComponent<engine::SpriteRenderer>() : nullptr;
}

Color CommonSFHolder2::DrawingColor() const {
  engine::SpriteRenderer* r = _spriteRenderer.Get();
  return r ? r->color() : Color{1, 1, 1, 1};
}

void CommonSFHolder2::SetDrawingColor(Color c) {
  if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->SetColor(c);
}

void CommonSFHolder2::SetMask(int mask) {
  if (engine::SpriteRenderer* r = _spriteRenderer.Get()) r->SetMaskInteraction(mask);
}

// InitSF does not register this holder, so each call that starts timed work has to; otherwise
// Update would not run and the delay would never count down.
void CommonSFHolder2::SetDoFadeOutCD(float cd, int overOption) {
  if (GameObjectInvalid()) return;
  SFHolderBase::SetDoFadeOutCD(cd, overOption);
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void CommonSFHolder2::DoFadeOut(int overOption) {
  if (GameObjectInvalid()) return;
  SFHolderBase::DoFadeOut(overOption);
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void CommonSFHolder2::DoScaleIn() {
  if (GameObjectInvalid()) return;
  SFHolderBase::DoScaleIn();
  Updatable::UpdatableMgr::Inst()->TryOn(this);
}

void CommonSFHolder2::Update(float deltaTime) {
  // With no delay, fade or scale-in left, the holder takes itself off the update list until the
  // next request.
  if (GameObjectInvalid() || (!_fading && !_scaling && !(_doFadeOutCD > 0))) {
    TryOffUpdates();
    return;
  }
  if (_doFadeOutCD > 0) {
    _doFadeOutCD -= deltaTime;
    if (_doFadeOutCD <= 0) {
      _doFadeOutCD = 0;
      // The stored option goes through an int and back unchanged, so the choice made in
      // SetDoFadeOutCD survives into the fade.
      DoFadeOut(static_cast<int>(_fadeOutOverOption));
    }
  }
  // Passing true unregisters the holder before the over option recycles or destroys it.
  if (_fading && FadeStep(deltaTime, true)) return;
  if (_scaling) ScaleStep(deltaTime);
}

Vector2 CommonSFHolder2::GetSpriteSize() const {
  engine::SpriteRenderer* r = GameObjectInvalid() ? nullptr : _spriteRenderer.Get();
  if (!r || !r->sprite()) return {0, 0};
  engine::Rect rect = r->sprite()->rect();
  return {rect.width, rect.height};
}

// Only the last call made before the end of the frame moves the root; earlier ones see a newer
// number and stop, still answering true.
engine::Task<bool> CommonSFHolder2::SetPivot(float x, float y) {
  auto keep = weak_from_this().lock();
  if (GameObjectInvalid()) co_return true;
  unsigned generation = ++pivot_generation_;
  co_await engine::EndOfFrame();
  if (GameObjectInvalid() || generation != pivot_generation_) co_return true;
  engine::SpriteRenderer* r = _spriteRenderer.Get();
  if (!r || !r->sprite() || !r->sprite()->texture()) co_return true;
  const auto& sprite = r->sprite();
  float ppu = sprite->pixelsPerUnit();
  if (!(ppu > 0) || !std::isfinite(ppu)) co_return true;  // no finite position to give
  float w = static_cast<float>(sprite->texture()->width()),
        h = static_cast<float>(sprite->texture()->height());
  // The texture's size in units is scaled by the distance from the centre. A 200 by 100 texture at
  // 100 pixels per unit with (1, 0.5) gives (1, 0), and (0.5, 0.5) gives (0, 0).
  SetPosition({w / ppu * (x - 0.5f), h / ppu * (y - 0.5f)});
  co_return true;
}

// Ignored until InitSF has found its row. The row and the renderer are both set before the clip
// loads, so the order can be given while the load is still running.
void CommonSFHolder2::SetSortOrder(int layerId, int orderStart) {
  if (Recycled() || !sf_ani_file_config_) return;
  if (engine::SpriteRenderer* r = _spriteRenderer.Get()) {
    r->SetSortingLayerID(layerId);
    r->SetSortingOrder(orderStart);
  }
}

}  // namespace GOHolder
