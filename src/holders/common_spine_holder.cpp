/*
 * Loads, plays, fades and recycles a skeleton on a UI renderer or a world renderer. A load takes a
 * version, finds the row, waits for the data and then the material, and checks the version after
 * each wait before it touches the renderer. PlayAni then works from the row and the renderer state
 * that the load left. Fades go through the virtual Alpha and SetAlpha, because one renderer keeps
 * its colour on itself and the other on its skeleton. Recycle and Destroy stop fades and outdate
 * loads before the base class acts.
 */
#include "src/holders/common_spine_holder.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/rect_transform.h"
#include "src/shell/tween.h"

namespace GOHolder {

using engine::Vector2;
using engine::Vector3;

/* EASES */

namespace {
constexpr float kPi = 3.14159265358979f;

// A rising ramp times three quarter waves: 1/3 at p = 1/3, back to 0 at p = 2/3, and 1 at p = 1.
float InFlash(float p) { return p * std::fabs(std::sin(1.5f * kPi * p)); }
// The mirror of InFlash, equal to 1 - InFlash(1 - p): it starts at 0, already touches 1 at p =
// 1/3, and ends at 1.
float OutFlash(float p) { return 1 - (1 - p) * std::fabs(std::cos(1.5f * kPi * p)); }

engine::EaseFunction Penner(Utils::TweenFunction f) {
  // The function is captured by value because the returned ease is used after this call has ended.
  return [f](float p) { return Utils::Tween::Eval(f, p, 0, 1, 1); };
}
}  // namespace

engine::EaseFunction SpineFadeEase(int n) {
  using F = Utils::TweenFunction;
  if (n == 1) return Penner(F::Linear);
  // These ranges are shifted onto the numeric values of TweenFunction: 2 becomes 13, 5 becomes 1,
  // 16 becomes 12, 17 becomes 16 and 31 becomes 30. Reordering that enum would change the eases
  // without a compile error.
  if (n >= 2 && n <= 4) return Penner(static_cast<F>(n + 11));
  if (n >= 5 && n <= 16) return Penner(static_cast<F>(n - 4));
  if (n >= 17 && n <= 31) return Penner(static_cast<F>(n - 1));
  switch (n) {
    case 32:
      // The flash without a ramp: it reaches full height at p = 1/3, 0 at p = 2/3 and full height
      // again at p = 1.
      return [](float p) { return std::fabs(std::sin(1.5f * kPi * p)); };
    case 33:
      return InFlash;
    case 34:
      return OutFlash;
    case 35:
      // InFlash squeezed into the first half and OutFlash into the second. They meet at p = 0.5,
      // where InFlash(1) / 2 and (1 + OutFlash(0)) / 2 both give 0.5.
      return [](float p) { return p < 0.5f ? InFlash(2 * p) / 2 : (1 + OutFlash(2 * p - 1)) / 2; };
  }
  return Penner(F::EaseOutQuad);
}

/* SHARED */

bool GenericSpineHolderBase::Stale(int version) const {
  // The loads use the renderer without a null check of their own once this answers false, so the
  // renderer test must stay.
  return !version_.IsCurrent(version) || GameObjectInvalid() || !Renderer();
}

void GenericSpineHolderBase::KillFades() {
  for (int id : fades_) engine::Tween::Kill(id);
  fades_.clear();
}

void GenericSpineHolderBase::PlayAni(int ani, float timeScale, bool loop, bool afterRecycle, bool force) {
  engine::SkeletonRenderer* r = Renderer();
  if (!r || !row_ || !r->state()) return;  // nothing loaded: nothing to play
  // When the kind is already current and not forced, loop and afterRecycle have no effect; only
  // the time scale below is applied.
  if (force || ani != current_ani_) {
    // Raises when the kind has no animation: nothing is changed then.
    auto entry = StartSpineAni(*r, *row_, ani, loop);
    // Stored after the start, so a raise leaves the old kind current and the same call can be
    // tried again without force.
    current_ani_ = ani;
    if (afterRecycle) {
      std::weak_ptr<engine::RefObject> weak = weak_from_this();
      entry->AddComplete([weak](engine::TrackEntry&) {
        if (auto self = std::dynamic_pointer_cast<GenericSpineHolderBase>(weak.lock())) self->Recycle(false);
      });
    }
  }
  r->timeScale = timeScale;
}

void GenericSpineHolderBase::SetTimeScale(float t) {
  if (auto* r = Renderer()) r->timeScale = t;
}

void GenericSpineHolderBase::ResetAni() {
  engine::SkeletonRenderer* r = Renderer();
  if (!r) return;
  // With 0 as the current kind, the next PlayAni of any other kind starts it afresh, even the one
  // that was just running.
  current_ani_ = 0;
  if (r->state()) r->state()->ClearTracks();
  if (r->skeleton()) r->skeleton()->SetToSetupPose();
}

float GenericSpineHolderBase::GetAniDuration(int ani) {
  if (!row_ || Recycled()) return 0;
  return SpineAniDuration(Renderer(), *row_, ani);
}

void GenericSpineHolderBase::SetDirection(bool isLeft) {
  if (Recycled()) return;
  is_left_ = isLeft;
  ApplySpineDirection(Renderer(), !isLeft);
}

void GenericSpineHolderBase::SetSkin(const std::string& skin) {
  // Stored only once the skeleton took it.
  if (SetGenericSkin(Renderer(), skin)) skin_ = skin;
}

void GenericSpineHolderBase::SetScale(float x, float y) {
  engine::GameObject* root = GameObject();
  if (!root) return;
  // The scale goes on the renderer's object and the root returns to 1, so an effect skeleton that
  // InitEffSpine put under the root is not scaled along.
  root->SetLocalScale({1, 1, 1});
  if (auto* r = Renderer()) r->gameObject()->SetLocalScale({x, y, 1});
}

Vector2 GenericSpineHolderBase::GetPos() const {
  engine::GameObject* root = GameObject();
  if (!root) return {};
  Vector3 p = root->localPosition();
  return {p.x, p.y};
}

void GenericSpineHolderBase::SetPos(float x, float y) {
  if (engine::GameObject* root = GameObject()) root->SetLocalPosition({x, y, root->localPosition().z});
}

Vector2 GenericSpineHolderBase::Get3DPos() const {
  engine::GameObject* root = GameObject();
  if (!root) return {};
  // World position, where GetPos reads the local one; z is dropped in both.
  Vector3 p = root->position();
  return {p.x, p.y};
}

void GenericSpineHolderBase::SetEulerAngle(float x, float y, float z) {
  if (engine::GameObject* root = GameObject()) root->SetLocalEulerAngles({x, y, z});
}

void GenericSpineHolderBase::DoFade(float duration, float startAlpha, float endAlpha, int overOption,
                                    int easeEnum) {
  if (Recycled() || !CanFade()) return;
  // Set before the tween is made, since the tween is given only the end value and reads the
  // current alpha through get. If no tween comes back, the start alpha stays and overOption is not
  // applied.
  SetAlpha(startAlpha);
  std::weak_ptr<engine::RefObject> weak = weak_from_this();
  auto alive = weak.lock();
  if (!alive) return;  // not shared: nothing could hold the fade's target
  auto get = [weak]() -> float {
    auto self = std::dynamic_pointer_cast<GenericSpineHolderBase>(weak.lock());
    return self ? self->Alpha() : 0.f;
  };
  auto set = [weak](float a) {
    // The check is repeated at each step because the renderer or its skeleton can go away while
    // the fade runs.
    if (auto self = std::dynamic_pointer_cast<GenericSpineHolderBase>(weak.lock()))
      if (self->CanFade()) self->SetAlpha(a);
  };
  auto t = engine::Tween::To(std::weak_ptr<const void>(alive), get, set, endAlpha, duration);
  if (!t) return;
  t->SetEase(SpineFadeEase(easeEnum));
  int id = t->id();
  t->OnComplete([weak, overOption, id] {
    auto self = std::dynamic_pointer_cast<GenericSpineHolderBase>(weak.lock());
    if (!self) return;
    // The finished fade leaves the list first; otherwise the Recycle or Destroy below would have
    // KillFades kill the very tween that is completing.
    std::erase(self->fades_, id);
    switch (static_cast<GOHolderOverOption>(overOption)) {
      case GOHolderOverOption::Recycle:
        self->Recycle(false);
        break;
      case GOHolderOverOption::RecycleAndRemoveFromParent:
        self->Recycle(true);
        break;
      case GOHolderOverOption::Destory:
        self->Destroy();
        break;
      // Any other value leaves the holder in place at its end alpha.
      default:
        break;
    }
  });
  fades_.push_back(id);
}

void GenericSpineHolderBase::Recycle(bool removeFromParent) {
  KillFades();
  // A load suspended at this moment finds its version outdated when it resumes, and answers false.
  version_.Bump();
  AbstractGameObjectHolder::Recycle(removeFromParent);
}

void GenericSpineHolderBase::Destroy() {
  KillFades();
  version_.Bump();
  AbstractGameObjectHolder::Destroy();
}

/* COMMON SPINE HOLDER (UI) */

void CommonSpineHolder::ParsePropertys() { graphic_ = FindComponent<engine::SkeletonGraphic>(kRendererName); }

engine::SkeletonGraphic* CommonSpineHolder::GetSkeletonGraphic() const {
  return Recycled() ? nullptr : graphic_.Get();
}

float CommonSpineHolder::Alpha() const {
  auto* r = GetSkeletonGraphic();
  return r ? r->color.a : 0.f;
}

void CommonSpineHolder::SetAlpha(float a) {
  if (auto* r = GetSkeletonGraphic()) r->color.a = a;
}

engine::Task<bool> CommonSpineHolder::InitSpine(int fileID) {
  auto keep = weak_from_this().lock();  // the holder outlives its own load
  int version = version_.Begin();
  const SpineFileConfigItem* row = FindSpineFileRow(fileID, false);
  // Stored before the waits, so FileId already names the new row while the renderer still shows
  // the old data, and goes on naming it if the load fails.
  row_ = row;
  if (!row || row->FileName().empty()) co_return false;
  auto data = co_await LoadSpineDataAsset(SpineDataLocation(*row));
  if (Stale(version)) co_return false;
  auto material = co_await LoadSpineMaterial(SpineMaterialLocation(*row));
  if (Stale(version)) co_return false;
  if (!material) {
    LogSpineMaterialError("CommonSpineHolder", fileID, *row);
    co_return false;
  }
  auto copy = MakeSpineMaterialCopy(*material, false);
  // Tested after the material, so a missing material is logged even when the data is missing too.
  if (!data) co_return false;
  engine::SkeletonGraphic* r = GetSkeletonGraphic();
  SetUpSkeletonGraphic(*r, data, copy, false, row->Pvc());
  if (!r->valid()) co_return false;
  // Forced, because the kind may still be marked current from the skeleton that was just replaced,
  // and the new one has nothing playing.
  if (row->AutoPlay()) PlayAni(kSpineAutoPlayKind, 1, true, false, true);
  co_return true;
}

void CommonSpineHolder::InitSpineByAnother(engine::SkeletonGraphic* skeletonGraphic, int fileID) {
  if (Recycled()) return;
  version_.Begin();  // a load still waiting must not replace this
  row_ = FindSpineFileRow(fileID, false);
  engine::SkeletonGraphic* r = GetSkeletonGraphic();
  if (!r || !skeletonGraphic) return;
  // The data and material are taken as the other renderer has them, without the material copy that
  // InitSpine makes.
  r->skeletonDataAsset = skeletonGraphic->skeletonDataAsset;
  r->material = skeletonGraphic->material;
  if (r->skeletonDataAsset) r->skeletonDataAsset->GetSkeletonData(false);
  r->updateWhenInvisible = engine::UpdateMode::Nothing;
  r->raycastTarget = false;
  // Comes after the assignments above because the skeleton is built from them; valid() means
  // something only from here on.
  r->Initialize(true);
  if (row_ && row_->AutoPlay() && r->valid()) PlayAni(kSpineAutoPlayKind, 1, true, false, false);
}

engine::Task<bool> CommonSpineHolder::InitEffSpine(int fileID) {
  auto keep = weak_from_this().lock();
  if (Recycled()) co_return false;
  const SpineFileConfigItem* row = FindSpineFileRow(fileID, false);
  eff_row_ = row;
  if (!row) co_return false;
  // The effect has its own version, so loading the main skeleton does not cancel an effect load,
  // nor the reverse.
  int version = eff_version_.Begin();
  auto stale = [&] { return !eff_version_.IsCurrent(version) || GameObjectInvalid(); };
  auto h = co_await CommonSpineHolder::Create();
  if (!h) co_return false;
  if (stale()) {
    // The new holder is not stored anywhere yet, so it must be given back here.
    h->Recycle(true);
    co_return false;
  }
  auto old = std::move(eff_);
  // Stored before its skeleton loads, so that a recycle or a newer call during the wait can find
  // it and recycle it.
  eff_ = h;
  if (old && old != h) old->Recycle(true);  // a replaced effect is parked, not leaked
  co_await h->InitSpine(fileID);
  if (stale() || eff_ != h) {
    // Cleared only if it is still this effect; a newer call may have put its own here, which must
    // stay.
    if (eff_ == h) eff_.reset();
    h->Recycle(true);
    co_return false;
  }
  // Attached only after the load, so the effect is not placed under the holder while it is still
  // loading.
  h->SetParent(GameObject());
  co_return true;
}

void CommonSpineHolder::SetFreeze(bool v) {
  if (auto* r = GetSkeletonGraphic()) r->freeze = v;
}

void CommonSpineHolder::OnRecycled() {
  eff_version_.Bump();
  // Reads the handle directly, since GetSkeletonGraphic answers null for a recycled holder. The
  // reset undoes the alpha a fade left, so the next use starts opaque.
  if (auto* r = graphic_.Get()) r->color = {1, 1, 1, 1};
  AbstractGameObjectHolder::OnRecycled();
  row_ = nullptr;
  eff_row_ = nullptr;
  if (auto eff = std::move(eff_)) {
    // The member is empty before the effect's Recycle runs, so nothing reached from there finds it
    // through this holder.
    eff_.reset();
    eff->Recycle(true);
  }
}

void CommonSpineHolder::Destroy() {
  eff_version_.Bump();
  GenericSpineHolderBase::Destroy();
}

/* COMMON SPINE 2 HOLDER (world) */

void CommonSpine2Holder::ParsePropertys() {
  animation_ = FindComponent<engine::SkeletonAnimation>(kRendererName);
}

engine::SkeletonAnimation* CommonSpine2Holder::GetSkeletonGraphic() const {
  return Recycled() ? nullptr : animation_.Get();
}

bool CommonSpine2Holder::CanFade() const {
  // The alpha sits on the skeleton, not the renderer, so before a skeleton exists there is nothing
  // to fade.
  auto* r = GetSkeletonGraphic();
  return r && r->skeleton();
}

float CommonSpine2Holder::Alpha() const {
  return CanFade() ? GetSkeletonGraphic()->skeleton()->color.a : 0.f;
}

void CommonSpine2Holder::SetAlpha(float a) {
  if (CanFade()) GetSkeletonGraphic()->skeleton()->color.a = a;
}

engine::Task<bool> CommonSpine2Holder::InitSpine(int fileID) {
  auto keep = weak_from_this().lock();
  int version = version_.Begin();
  const SpineFileConfigItem* row = FindSpineFileRow(fileID, false);
  row_ = row;
  if (!row || row->FileName().empty()) co_return false;
  auto data = co_await LoadSpineDataAsset(SpineDataLocation(*row));
  if (Stale(version)) co_return false;
  auto material = co_await LoadSpineMaterial(SpineMaterialLocation(*row));
  if (Stale(version)) co_return false;
  if (!material) {
    LogSpineMaterialError("CommonSpine2Holder", fileID, *row);
    co_return false;
  }
  // The copy is made as for the UI holders, but a world renderer keeps the
  // material of its mesh.
  (void)MakeSpineMaterialCopy(*material, false);
  if (!data) co_return false;
  engine::SkeletonAnimation* r = GetSkeletonGraphic();
  SetUpSkeletonAnimation(*r, engine::SkeletonDataAsset::CreateRuntimeInstance(*data, 0.01f, true));
  if (!r->valid()) co_return false;
  // Reached only once valid() holds, so there is a skeleton to write to. This clears a grey tint
  // or faded alpha, which OnRecycled below does not do itself.
  r->skeleton()->color = {1, 1, 1, 1};
  if (row->AutoPlay()) PlayAni(kSpineAutoPlayKind, 1, true, false, true);
  co_return true;
}

void CommonSpine2Holder::SetVisible(bool v) {
  SetActive(v);
  if (v)
    if (auto* r = GetSkeletonGraphic()) r->updateMode = engine::UpdateMode::FullUpdate;
}

void CommonSpine2Holder::SetColor(engine::Color c) {
  if (CanFade()) GetSkeletonGraphic()->skeleton()->color = c;
}

void CommonSpine2Holder::SetGray(bool isGray) {
  // Both colours have alpha 1, so either call also ends a partial transparency; a running fade
  // sets its own alpha again at its next step.
  SetColor(isGray ? engine::Color{0.5f, 0.5f, 0.5f, 1} : engine::Color{1, 1, 1, 1});
}

Vector2 CommonSpine2Holder::GetSkeletonSize() const {
  auto* r = GetSkeletonGraphic();
  if (!r || !r->skeleton() || !r->skeleton()->data()) return {};
  // The size comes from the data, so SetScale does not change it.
  return {r->skeleton()->data()->width, r->skeleton()->data()->height};
}

void CommonSpine2Holder::OnRecycled() {
  AbstractGameObjectHolder::OnRecycled();
  row_ = nullptr;
}

}  // namespace GOHolder
