// An item lying on the battle map: up to two UI skeletons, the item's icon
// (an AssetIconHolder inserted as the root's second child) that can bob over
// a pulsing shadow, and a name label whose text may carry an inline colour
// gradient, "[gcolor=#FF0000,#0000FF]Sword[/gcolor]".
//
// Awaited operations keep the holder alive and re-check after each await:
// once the holder is recycled or destroyed, or a newer call of the same
// operation has started, they change nothing more. Overlapping SetData calls
// share one icon creation; the last id is the one drawn.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include "engine/core/mathf.h"
#include "engine/render/image.h"
#include "engine/render/text.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "src/config/config_items.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/holders/asset_icon_holder.h"
#include "src/shell/updatable_mgr.h"

namespace GOHolder {

/// The gradient-name pattern, compiled once for the process (UTF mode, line
/// feed as newline, JIT-compiled where the library can). Its `$` also
/// matches before one final line feed.
class GradientNamePattern {
 public:
  static const GradientNamePattern& Get();
  /// Matches the whole name; false for no match and for invalid UTF-8.
  bool Match(std::string_view name, std::string& outStops, std::string& outText) const;
  GradientNamePattern(const GradientNamePattern&) = delete;
  GradientNamePattern& operator=(const GradientNamePattern&) = delete;
  ~GradientNamePattern();

 private:
  GradientNamePattern();
  pcre2_code* code_ = nullptr;
};

class DropItemHolder : public AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::DropItem;
  /// The material property set to 0 on the copied skeleton material.
  static constexpr const char MaterialPropertySourceName[] = "CanvasGroup Compatible";
  /// Offered to the script; nothing here depends on it.
  static constexpr bool EnableSuperEffect = true;

  const char* TemplatePath() const override { return GameObjectPath; }
  static engine::Task<std::shared_ptr<DropItemHolder>> Create();

  /* LIFE CYCLE */

  void ParsePropertys() override;
  /// The base's, then unregisters and recycles the icon holder (detached).
  void OnRecycled() override;

  /* DATA */

  /// Creates the icon on first use, then draws item `id`. Always true.
  engine::Task<bool> SetData(int id);
  /// SetData, then the name label; false when the holder was recycled or a
  /// newer SetDataWithName started meanwhile.
  engine::Task<bool> SetDataWithName(int id, std::string name);
  /// The item row given to SetData (looked up without logging), or null.
  const GameAssetConfigItem* AssetConfig() const { return asset_config_; }

  /* SKELETONS */

  engine::Task<bool> InitSpine(int fileID) { return LoadSkeleton(0, fileID); }
  engine::Task<bool> InitSpine2(int fileID) { return LoadSkeleton(1, fileID); }
  void PlayAni(int ani, float timeScale, bool loop) { Play(0, ani, timeScale, loop); }
  void PlayAni2(int ani, float timeScale, bool loop) { Play(1, ani, timeScale, loop); }
  void SetTimeScale(float timeScale);
  void SetTimeScale2(float timeScale);
  int CurrentAni() const { return current_ani_[0]; }
  int CurrentAni2() const { return current_ani_[1]; }
  void SetSkeletonGraphicShowScale(float x, float y) { SetSkeletonScale(0, x, y); }
  void SetSkeletonGraphicShow2Scale(float x, float y) { SetSkeletonScale(1, x, y); }
  void SetSkeletonGraphicShowColor(float r, float g, float b, float a) { SetSkeletonColor(0, {r, g, b, a}); }
  void SetSkeletonGraphicShow2Color(float r, float g, float b, float a) { SetSkeletonColor(1, {r, g, b, a}); }

  /* PLACE AND BOBBING */

  void SetPos(float x, float y);
  void SetPosByV2(engine::Vector2 pos) { SetPos(pos.x, pos.y); }
  /// Registers (true) or unregisters (false) the bobbing; the same value again does nothing.
  void SetShake(bool enabled);
  void Update(float deltaTime) override;

  /// Rest height of the icon's local y.
  float imageY = 0.3f;

  /* GRADIENT NAMES */

  /// Parses a gradient name: true with the stops and the text to show;
  /// false with no stops and the whole name.
  static bool TryParseGradientName(const std::string& name,
                                   std::optional<std::vector<engine::Color>>& outStops,
                                   std::string& outPlainName);
  /// Shows `name` on `label`: with its gradient through the label's
  /// GradientTextEffect (added when missing) and a white label colour, or
  /// plain with the effect disabled and the colour left alone.
  static void ApplyNameText(engine::Text* label, const std::string& name);
  static const GradientNamePattern& GradientNameRegex() { return GradientNamePattern::Get(); }

  /* STATE (tests) */

  const std::shared_ptr<AssetIconHolder>& assetIconHolder() const { return _assetIconHolder; }
  const SpineFileConfigItem* spineFileConfig(int which) const {
    return which ? _spineFileConfig2 : _spineFileConfig;
  }
  engine::SkeletonGraphic* skeletonGraphic(int which) const {
    return (which ? _skeletonGraphicShow2 : _skeletonGraphicShow).Get();
  }
  engine::Text* textName() const { return _textName.Get(); }
  engine::Image* imageShadow() const { return _imageShadow.Get(); }
  bool shakeEnabled() const { return _shakeEnabled; }
  float timeTotal() const { return _timeTotal; }

 private:
  engine::Task<bool> LoadSkeleton(int which, int fileID);
  void Play(int which, int ani, float timeScale, bool loop);
  void SetSkeletonScale(int which, float x, float y);
  void SetSkeletonColor(int which, engine::Color c);
  engine::SkeletonGraphic* Graphic(int which) const;

  const SpineFileConfigItem* _spineFileConfig = nullptr;
  const SpineFileConfigItem* _spineFileConfig2 = nullptr;
  const GameAssetConfigItem* asset_config_ = nullptr;
  std::shared_ptr<AssetIconHolder> _assetIconHolder;
  int current_ani_[2] = {0, 0};
  float _timeTotal = 0;
  bool _shakeEnabled = false;
  engine::Handle<engine::Image> _imageShadow;
  engine::Handle<engine::SkeletonGraphic> _skeletonGraphicShow;
  engine::Handle<engine::SkeletonGraphic> _skeletonGraphicShow2;
  engine::Handle<engine::Text> _textName;

  // Versions of the awaited operations: a call sees whether a newer one started.
  int set_data_version_ = 0;
  int set_name_version_ = 0;
  int spine_version_[2] = {0, 0};
  // The icon creation in flight, and the SetData calls waiting for it.
  bool icon_creating_ = false;
  std::vector<engine::TaskSource<bool>> icon_waiters_;
};

}  // namespace GOHolder
