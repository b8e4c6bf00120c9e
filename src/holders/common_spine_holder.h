// The generic skeletal holders: one skeleton each, placed, played, faded
// and recycled by the script; also the effect and extra skeletons that the
// character and image holders attach to themselves.
//   CommonSpineHolder   UI renderer "SkeletonGraphic_show"; an effect
//                       skeleton of its own; can show another renderer's data.
//   CommonSpine2Holder  world renderer "SkeletonAnimation_show"; tint, grey, size.
// A recycled holder, or one lacking its renderer, skeleton or row, does
// nothing and answers defaults. Loads take a version (spine_mgr.h), so a
// load overtaken by a newer one, a recycle or a destruction answers false
// without touching the renderer. Completion handlers and fades hold the
// holder weakly; recycling and destruction kill the holder's fades first.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "engine/tween/tween.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/holders/spine_mgr.h"

namespace GOHolder {

/// The ease of a fade's ease number: 1 Linear, 2-4 the sine curves, 5-16
/// quad to quint, 17-31 expo to bounce (through Utils::Tween), 32-35 the
/// flashing curves; 0 or less and above 35 the default, OutQuad.
engine::EaseFunction SpineFadeEase(int easeEnum);

/// What the generic holders share: row, skin, facing, current animation,
/// load version and the running fades.
class GenericSpineHolderBase : public AbstractGameObjectHolder {
 public:
  static constexpr const char* MaterialPropertySourceName = kCanvasGroupCompatibleProperty;

  const std::optional<std::string>& Skin() const { return skin_; }
  bool IsLeft() const { return is_left_; }
  int CurrentAni() const { return current_ani_; }
  /// The row's Id, 0 without a row.
  int FileId() const { return row_ && !Recycled() ? row_->Id() : 0; }

  /// Starts kind `ani` (when forced or not current; with `afterRecycle` the
  /// holder recycles itself when it completes), then sets the time scale.
  void PlayAni(int ani, float timeScale, bool loop, bool afterRecycle, bool force);
  void SetTimeScale(float t);
  void ResetAni();
  float GetAniDuration(int ani);
  /// Negative x scale exactly when `isLeft` is false.
  void SetDirection(bool isLeft);
  void SetSkin(const std::string& skin);
  void SetScale(float x, float y);
  engine::Vector2 GetPos() const;
  void SetPos(float x, float y);
  void SetPos(engine::Vector2 v) { SetPos(v.x, v.y); }
  engine::Vector2 Get3DPos() const;
  void SetEulerAngle(float x, float y, float z);
  void SetEulerAngle(engine::Vector3 v) { SetEulerAngle(v.x, v.y, v.z); }
  /// Fades the alpha from `startAlpha` to `endAlpha`, then applies `overOption`.
  void DoFade(float duration, float startAlpha, float endAlpha, int overOption, int easeEnum);

  void Recycle(bool removeFromParent) override;
  void Destroy() override;

  /// The current load version (tests).
  int LoadVersion() const { return version_.value(); }

 protected:
  virtual engine::SkeletonRenderer* Renderer() const = 0;
  virtual float Alpha() const = 0;
  virtual void SetAlpha(float a) = 0;
  /// Whether the fade has what it changes.
  virtual bool CanFade() const = 0;
  /// Stale: a newer load, a recycle or destroy, or the renderer gone.
  bool Stale(int version) const;
  void KillFades();

  const SpineFileConfigItem* row_ = nullptr;
  std::optional<std::string> skin_;
  bool is_left_ = false;
  int current_ani_ = 0;
  SpineLoadVersion version_;
  std::vector<int> fades_;
};

class CommonSpineHolder : public GenericSpineHolderBase {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::CommonSpine;
  static constexpr const char* kRendererName = "SkeletonGraphic_show";
  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<CommonSpineHolder>> Create() {
    return CreateHolder<CommonSpineHolder>();
  }

  engine::Task<bool> InitSpine(int fileID);
  /// Shows `skeletonGraphic`'s data with its material, at once.
  void InitSpineByAnother(engine::SkeletonGraphic* skeletonGraphic, int fileID);
  engine::Task<bool> InitEffSpine(int fileID);
  void SetVisible(bool v) { SetActive(v); }
  void SetFreeze(bool v);
  engine::SkeletonGraphic* GetSkeletonGraphic() const;
  int EffFileId() const { return eff_row_ && !Recycled() ? eff_row_->Id() : 0; }
  const std::shared_ptr<CommonSpineHolder>& EffSpineHolder() const { return eff_; }

  void ParsePropertys() override;
  void OnRecycled() override;
  void Destroy() override;

 protected:
  engine::SkeletonRenderer* Renderer() const override { return GetSkeletonGraphic(); }
  float Alpha() const override;
  void SetAlpha(float a) override;
  bool CanFade() const override { return GetSkeletonGraphic() != nullptr; }

 private:
  engine::Handle<engine::SkeletonGraphic> graphic_;
  const SpineFileConfigItem* eff_row_ = nullptr;
  std::shared_ptr<CommonSpineHolder> eff_;
  SpineLoadVersion eff_version_;
};

class CommonSpine2Holder : public GenericSpineHolderBase {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::CommonSpine2;
  static constexpr const char* kRendererName = "SkeletonAnimation_show";
  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<CommonSpine2Holder>> Create() {
    return CreateHolder<CommonSpine2Holder>();
  }

  engine::Task<bool> InitSpine(int fileID);
  /// Root active; making it visible also sets the renderer to full update.
  void SetVisible(bool v);
  void SetColor(engine::Color c);
  void SetGray(bool isGray);
  /// Width and height of the skeleton data; (0, 0) without one.
  engine::Vector2 GetSkeletonSize() const;
  engine::SkeletonAnimation* GetSkeletonGraphic() const;

  void ParsePropertys() override;
  void OnRecycled() override;

 protected:
  engine::SkeletonRenderer* Renderer() const override { return GetSkeletonGraphic(); }
  float Alpha() const override;
  void SetAlpha(float a) override;
  bool CanFade() const override;

 private:
  engine::Handle<engine::SkeletonAnimation> animation_;
};

}  // namespace GOHolder
