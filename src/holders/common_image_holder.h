// A pooled UI picture: a texture loaded by location or a cached map-cell
// sprite, placed by the map's content offsets, with an optional effect
// skeleton as a child; it fades out and scales in over frames and then ends
// itself by an over option.
//
// An awaiting operation overtaken by a recycle, a destruction or a newer
// call of itself changes nothing more, recycles the holders it made and
// answers false.
#pragma once

#include <memory>
#include <string>

#include "engine/core/mathf.h"
#include "engine/render/image.h"
#include "engine/render/sprite.h"
#include "engine/tasks/task.h"
#include "src/config/config_mgr.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/holders/common_spine_holder.h"
#include "src/shell/updatable_mgr.h"

namespace GOHolder {

class CommonImageHolder : public AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  static constexpr const char* GameObjectPath = GOHolder::GameObjectPath::CommonImage;
  static constexpr const char* kImageChild = "public_Image_image";
  static constexpr const char* kNoSprite = "CommonImageHolder.InitCfg 找不到精灵！";
  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<CommonImageHolder>> Create() {
    return CreateHolder<CommonImageHolder>();
  }

  bool IsLeft() const { return is_left_; }
  float FadeOutSpeed() const { return fade_out_speed_; }
  void SetFadeOutSpeed(float v) { fade_out_speed_ = v; }
  float ScaleInSpeed() const { return scale_in_speed_; }
  void SetScaleInSpeed(float v) { scale_in_speed_ = v; }
  const std::shared_ptr<CommonSpineHolder>& EffSpineHolder() const { return eff_; }
  /// The effect row's Id, 0 without one.
  int EffFileId() const { return _effSpineFileConfig ? _effSpineFileConfig->Id() : 0; }
  /// The picture (the child "public_Image_image"); null once recycled.
  engine::Image* imageImage() const { return GameObjectInvalid() ? nullptr : image_.Get(); }
  void SetImageImage(engine::Image* image) { image_ = image; }

  void Recycle(bool removeFromParent) override { AbstractGameObjectHolder::Recycle(removeFromParent); }
  void OnRecycled() override;
  void ParsePropertys() override;

  engine::Task<bool> InitImage(std::string url);
  bool InitCfg(int cfgId);
  void SetSprite(std::shared_ptr<engine::Sprite> sp);
  engine::Task<bool> InitEffSpine(int fileID);
  void SetOffsetByCellIndexAndType(int cellIndex, int type);
  void SetParent(engine::GameObject* parent) { AbstractGameObjectHolder::SetParent(parent); }
  engine::Image* GetImage() const { return imageImage(); }
  void SetVisible(bool v) { SetActive(v); }
  void SetScale(float x, float y);
  void SetSize(float w, float h);
  engine::Vector2 GetPos() const;
  engine::Vector2 Get3DPos() const;
  void SetPos(float x, float y);
  void SetPosByV2(engine::Vector2 pos) { SetPos(pos.x, pos.y); }
  void SetEulerAngle(float x, float y, float z);
  void SetEulerAngle(engine::Vector3 euler) { SetEulerAngle(euler.x, euler.y, euler.z); }
  void SetDirection(bool isLeft);
  /// The picture's alpha; 1 without one.
  float GetAlpha() const;
  void SetAlpha(float a);
  void DoFadeOut(int overOption);
  void DoScaleIn();
  void Update(float deltaTime) override;

  /* STATE (tests read it) */
  bool fading() const { return _fading; }
  bool scaling() const { return _scaling; }

 private:
  bool is_left_ = false;
  float fade_out_speed_ = 1.2f;
  GOHolderOverOption _fadeOutOverOption = GOHolderOverOption::None;
  bool _fading = false;
  float scale_in_speed_ = 10;
  bool _scaling = false;
  engine::Vector2 _scale{0, 0};
  const SpineFileConfigItem* _effSpineFileConfig = nullptr;
  std::shared_ptr<CommonSpineHolder> eff_;
  engine::Handle<engine::Image> image_;
  unsigned image_generation_ = 0;
  unsigned eff_generation_ = 0;
};

}  // namespace GOHolder
