// The world-space character holder: the UI character's skeleton, shadow,
// titles, extra skeletons and outfit on a world skeleton renderer, with
// sorting control; no nickname, effect skeleton, hit shake or shared data.
//
// Each load makes its own runtime copy, which belongs to the renderer; a
// new load drops the previous copy. Loads take a version as the UI
// character's do: an overtaken load (a newer load, recycle or destruction)
// answers false and leaves the renderer alone.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "engine/ui/controls.h"
#include "src/config/config_items.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/holders/character_holder_common.h"
#include "src/holders/common_sf_holder.h"
#include "src/holders/common_spine_holder.h"
#include "src/holders/spine_mgr.h"

namespace GOHolder {

class Character2Holder : public AbstractGameObjectHolder {
 public:
  using CustomSpineDataMap = CustomSpineDataDictionary;
  using TitleList = std::vector<std::shared_ptr<CommonSFHolder2>>;

  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::Character2;
  static constexpr const char* MaterialPropertySourceName = kCanvasGroupCompatibleProperty;
  const char* TemplatePath() const override { return GameObjectPath; }

  Character2Holder();
  ~Character2Holder() override;

  static engine::Task<std::shared_ptr<Character2Holder>> Create() { return CreateHolder<Character2Holder>(); }

  /* LOADING */

  /// Loads and shows the skeleton file of row `fileID` on a new runtime
  /// copy. False for a recycled holder (it stays recycled), a missing row or
  /// asset, an overtaken load, or no skeleton after initialising.
  engine::Task<bool> InitSpine(int fileID);
  /// Titles as the UI character's, on world-space frame animations.
  engine::Task<bool> SetTitle(std::optional<std::vector<int>> ids, float scale, float beginPosY,
                              float lineGap, bool clearInvalid);

  /* EXTRA SKELETONS */

  engine::Task<bool> AddCustomSpine(int type, int fileID, engine::Vector2 pos, float scale, int siblingIndex);
  void RemoveCustomSpine(int type);
  void ClearCustomSpines();
  void SetCustomSpineTransform(int type, engine::Vector2 pos, float scale, int siblingIndex);

  /* OUTFIT */

  engine::Task<bool> ChangeSlot(int aniClipID, std::shared_ptr<ChangeSlotCancelToken> cancelToken);
  void RestoreSourceSlot(int part);

  /* COMMON SKELETAL OPERATIONS */

  bool SkeletonValid() const;
  void PlayAni(int ani, float timeScale, bool loop, bool force);
  void SetTimeScale(float t);
  void ResetAni();
  float GetAniDuration(int kind) const;
  void SetDirection(bool isLeft);
  void SetSkin(const std::string& skin);
  void SetVisible(bool v);
  void SetScale(float x, float y);
  /// Does nothing (the world renderer has no freeze).
  void SetFreeze(bool v) { (void)v; }
  void SetShadowActive(bool flag);
  engine::Vector2 GetPos() const;
  void SetPos(float x, float y);
  void SetPosByV2(engine::Vector2 pos) { SetPos(pos.x, pos.y); }
  engine::Vector2 Get3DPos() const;
  engine::SkeletonAnimation* GetSkeletonAnimation() const { return _skeletonAnimationShow.Get(); }
  /// The active world skeleton renderers under the root in hierarchy order
  /// get layerId and orders from orderStart; the titles follow them.
  void SetSortOrder(int layerId, int orderStart);

  /* PROPERTIES */

  std::optional<std::string> Skin() const { return std::nullopt; }
  bool IsLeft() const { return is_left_; }
  int CurrentAni() const { return current_ani_; }
  std::shared_ptr<engine::ui::GGraph> Graph() const { return nullptr; }
  const std::optional<TitleList>& TitleHolders() const { return title_holders_; }
  int FileId() const { return _spineFileConfig ? _spineFileConfig->Id() : 0; }

  std::shared_ptr<CustomSpineDataMap> CustomSpineDataDict = std::make_shared<CustomSpineDataMap>();

  /* LIFE CYCLE */

  /// Parks the root; when the root is already gone, returns at once
  /// leaving Recycled as it was.
  void Recycle(bool removeFromParent) override;
  void OnRecycled() override;
  void ParsePropertys() override;

  const SourceAttachmentMap& SourceAttachments() const { return _sourceRegionAttachmentMap; }

 private:
  bool LoadStale(int version) const;
  std::shared_ptr<Character2Holder> Self();

  const SpineFileConfigItem* _spineFileConfig = nullptr;
  SpineLoadVersion load_version_;
  bool is_left_ = false;
  int current_ani_ = 0;
  std::optional<TitleList> title_holders_;
  int title_version_ = 0;
  SourceAttachmentMap _sourceRegionAttachmentMap;
  engine::Handle<engine::SpriteRenderer> _spriteRendererShadow;
  engine::Handle<engine::SkeletonAnimation> _skeletonAnimationShow;
};

}  // namespace GOHolder
