// The frame-animation holders: one clip of a row of the frame-animation
// file table plays in place of the animator's clip "dft". CommonSFHolder
// draws through a UI image, CommonSFHolder2 through a sprite renderer in
// world space. Both fade out (after an optional delay), scale in, and end
// themselves by an over option.
//
// An InitSF overtaken by a recycle, a destruction or a newer InitSF of the
// same holder changes nothing after its load and answers false.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/anim.h"
#include "engine/core/mathf.h"
#include "engine/render/image.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tasks/task.h"
#include "src/config/config_mgr.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/shell/updatable_mgr.h"

namespace GOHolder {

/// What both frame-animation holders share; the drawing component and the
/// per-frame order are theirs.
class SFHolderBase : public AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  static constexpr const char* ANIMATION_CLIP_NAME = "dft";
  static constexpr const char* kAnimatorChild = "private_Animator_animator";
  static constexpr const char* kPlayTimesError = "未实现播放次数";
  static constexpr const char* kClipsWarning = "这个Controller的Clips长度大于1哦！";

  const SFAniFileConfigItem* SFAniFileConfig() const { return sf_ani_file_config_; }
  int CurrentPlayTimes() const { return current_play_times_; }
  int MaxPlayTimes() const { return max_play_times_; }
  float FadeOutSpeed() const { return fade_out_speed_; }
  void SetFadeOutSpeed(float v) { fade_out_speed_ = v; }
  float ScaleInSpeed() const { return scale_in_speed_; }
  void SetScaleInSpeed(float v) { scale_in_speed_ = v; }

  /// The animator child, or null (also once recycled).
  engine::Animator* GetAnimator() const;
  void ParsePropertys() override;

  engine::Vector2 Scale() const;
  void SetScale(engine::Vector2 value);
  engine::Vector2 Position() const;
  void SetPosition(engine::Vector2 value);
  float Speed() const;
  void SetSpeed(float value);
  float AnimatonClipDuration() const;
  float Alpha() const;
  void SetAlpha(float value);

  virtual void SetDoFadeOutCD(float cd, int overOption);
  virtual void DoFadeOut(int overOption);
  virtual void DoScaleIn();

  /* STATE (tests read it) */
  bool fading() const { return _fading; }
  bool scaling() const { return _scaling; }
  float doFadeOutCD() const { return _doFadeOutCD; }
  GOHolderOverOption fadeOutOverOption() const { return _fadeOutOverOption; }

 protected:
  /// The shared steps of InitSF; `folder` is the clip folder, `mask` the
  /// sprite renderer's mask interaction (or -1 for none).
  engine::Task<bool> InitSFSteps(int fileID, float speed, int playTimes, const char* folder, int mask);
  /// The drawing component on the animator's object, taken by InitSF.
  virtual void TakeDrawing() = 0;
  virtual bool HasDrawing() const = 0;
  virtual engine::Color DrawingColor() const = 0;
  virtual void SetDrawingColor(engine::Color c) = 0;
  virtual void SetMask(int mask) { (void)mask; }
  virtual bool PlacesOffset() const = 0;
  virtual bool RegistersOnInit() const = 0;

  /// One frame of the fade; true when the over option ended the holder.
  bool FadeStep(float deltaTime, bool unregisterFirst);
  void ScaleStep(float deltaTime);

  const SFAniFileConfigItem* sf_ani_file_config_ = nullptr;
  int current_play_times_ = 0;
  int max_play_times_ = 0;
  float fade_out_speed_ = 1.2f;
  GOHolderOverOption _fadeOutOverOption = GOHolderOverOption::None;
  bool _fading = false;
  float scale_in_speed_ = 10;
  bool _scaling = false;
  float _doFadeOutCD = 0;
  engine::Vector2 _scale{0, 0};
  engine::Handle<engine::Animator> _animatorAnimator;

 private:
  unsigned init_generation_ = 0;
};

class CommonSFHolder : public SFHolderBase {
 public:
  static constexpr const char* GameObjectPath = GOHolder::GameObjectPath::CommonSF;
  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<CommonSFHolder>> Create() { return CreateHolder<CommonSFHolder>(); }

  engine::Image* Image() const { return _image.Get(); }
  engine::Task<bool> InitSF(int fileID, float speed, int playTimes, int playCompletedOption);
  void Update(float deltaTime) override;
  void Recycle(bool removeFromParent) override { AbstractGameObjectHolder::Recycle(removeFromParent); }

 protected:
  void TakeDrawing() override;
  bool HasDrawing() const override { return _image.Get() != nullptr; }
  engine::Color DrawingColor() const override;
  void SetDrawingColor(engine::Color c) override;
  bool PlacesOffset() const override { return true; }
  bool RegistersOnInit() const override { return true; }

 private:
  engine::Handle<engine::Image> _image;
};

class CommonSFHolder2 : public SFHolderBase {
 public:
  static constexpr const char* GameObjectPath = GOHolder::GameObjectPath::CommonSF2;
  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<CommonSFHolder2>> Create() { return CreateHolder<CommonSFHolder2>(); }

  engine::SpriteRenderer* SpriteRenderer() const { return _spriteRenderer.Get(); }
  engine::Task<bool> InitSF(int fileID, float speed, int playTimes, int playCompletedOption,
                            int maskInteractionModel);
  void Update(float deltaTime) override;
  void Recycle(bool removeFromParent) override { AbstractGameObjectHolder::Recycle(removeFromParent); }

  void SetDoFadeOutCD(float cd, int overOption) override;
  void DoFadeOut(int overOption) override;
  void DoScaleIn() override;
  /// The current sprite's rectangle in pixels; (0, 0) without one.
  engine::Vector2 GetSpriteSize() const;
  /// At the end of the frame, places the root so the sprite's (x, y) point
  /// sits at the parent's origin; always true.
  engine::Task<bool> SetPivot(float x, float y);
  engine::Task<bool> SetPivot(engine::Vector2 pivot) { return SetPivot(pivot.x, pivot.y); }
  void SetSortOrder(int layerId, int orderStart);

 protected:
  void TakeDrawing() override;
  bool HasDrawing() const override { return _spriteRenderer.Get() != nullptr; }
  engine::Color DrawingColor() const override;
  void SetDrawingColor(engine::Color c) override;
  void SetMask(int mask) override;
  bool PlacesOffset() const override { return false; }
  bool RegistersOnInit() const override { return false; }

 private:
  engine::Handle<engine::SpriteRenderer> _spriteRenderer;
  unsigned pivot_generation_ = 0;
};

}  // namespace GOHolder
