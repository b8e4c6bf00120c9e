// The UI character holder: a skeletal character on a UI skeleton renderer
// with a shadow, a nickname, titles, an effect skeleton, extra skeletons by
// type, an outfit changed part by part and restored, and a hit shake.
//
// Loads resume across frames. Each InitSpine takes a load version; a load
// is stale once a newer one started, the holder was recycled or destroyed,
// or its renderer is gone, and a stale load answers false leaving the
// renderer alone. The other awaiting operations (effect, extra skeletons,
// titles) check after each wait that they were not overtaken and recycle
// what they created meanwhile.
//
// Characters of one skeleton file share one runtime copy of its data
// through SharedSpineDataCache, counted by Users; the copy is destroyed
// when its last user lets go (renderers share ownership of the data, so
// none dangles).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/curve.h"
#include "engine/render/image.h"
#include "engine/render/rect_transform.h"
#include "engine/skeleton/skeleton.h"
#include "engine/tasks/task.h"
#include "engine/ui/controls.h"
#include "src/config/config_items.h"
#include "src/holders/abstract_game_object_holder.h"
#include "src/holders/character_holder_common.h"
#include "src/holders/common_sf_holder.h"
#include "src/holders/common_spine_holder.h"
#include "src/holders/spine_mgr.h"
#include "src/shell/updatable_mgr.h"

namespace GOHolder {

class CharacterHolder : public AbstractGameObjectHolder, public Updatable::IUpdatable {
 public:
  /// A runtime copy shared by the UI characters of one source asset.
  using SharedSpineData = ::GOHolder::SharedSpineData;
  using SharedSpineDataMap = ::GOHolder::SharedSpineDataMap;
  using CustomSpineDataMap = CustomSpineDataDictionary;
  using TitleList = std::vector<std::shared_ptr<CommonSFHolder>>;

  static constexpr const char* GameObjectPath = ::GOHolder::GameObjectPath::Character;
  static constexpr const char* MaterialPropertySourceName = kCanvasGroupCompatibleProperty;
  static constexpr const char kCanvasName[] = "SpineShowCanvas";
  const char* TemplatePath() const override { return GameObjectPath; }

  CharacterHolder();
  ~CharacterHolder() override;

  static engine::Task<std::shared_ptr<CharacterHolder>> Create() { return CreateHolder<CharacterHolder>(); }

  /* SHARED SKELETON DATA */

  /// The cache, keyed by the loaded source asset, for the process.
  static SharedSpineDataMap& SharedSpineDataCache() { return ::GOHolder::SharedSpineDataCache(); }
  /// The shared copy of `source` (made and read on first use), one more
  /// user counted; null when its skeleton data does not read.
  static std::shared_ptr<engine::SkeletonDataAsset> AcquireSpineData(
      const std::shared_ptr<engine::SkeletonDataAsset>& source) {
    return ::GOHolder::AcquireSpineData(source);
  }
  /// Lets go of this holder's shared copy (clearing the renderer when it
  /// shows it); the last user destroys the copy.
  void ReleaseSpineData();

  /* LOADING */

  /// Loads and shows the skeleton file of row `fileID`; with a graph, the
  /// character moves into a new "SpineShowCanvas" shown by the graph.
  /// False for a recycled holder (nothing changes), a missing row, asset or
  /// material, a stale load, or no skeleton after initialising.
  engine::Task<bool> InitSpine(int fileID, std::shared_ptr<engine::ui::GGraph> graph);
  /// Attaches an effect skeleton (a replaced one is recycled).
  engine::Task<bool> InitEffSpine(int fileID);
  /// Lays the titles out, row k at y = beginPosY + lineGap * k; ids of 1 or
  /// less are invalid (dropped first with clearInvalid).
  engine::Task<bool> SetTitle(std::optional<std::vector<int>> ids, float scale, float beginPosY,
                              float lineGap, bool clearInvalid);
  /// Shows the nickname (hidden when empty).
  void SetNickname(const std::string& nickname, int fontSize, float yPos, float scale);

  /* EXTRA SKELETONS */

  engine::Task<bool> AddCustomSpine(int type, int fileID, engine::Vector2 pos, float scale, int siblingIndex);
  void RemoveCustomSpine(int type);
  void ClearCustomSpines();
  void SetCustomSpineTransform(int type, engine::Vector2 pos, float scale, int siblingIndex);

  /* OUTFIT */

  /// Changes the slots of the clip row's parts (never waits).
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
  void SetFreeze(bool v);
  void SetShadowActive(bool flag);
  engine::Vector2 GetPos() const;
  void SetPos(float x, float y);
  void SetPosByV2(engine::Vector2 pos) { SetPos(pos.x, pos.y); }
  engine::Vector2 Get3DPos() const;
  engine::SkeletonGraphic* GetSkeletonGraphic() const { return _skeletonGraphicShow.Get(); }

  /* HIT SHAKE */

  void DoHitShake(bool isleft, float timeScale, float disScale);
  void StopHitShake();
  void Update(float deltaTime) override;

  /* PROPERTIES */

  std::optional<std::string> Skin() const { return std::nullopt; }
  bool IsLeft() const { return is_left_; }
  int CurrentAni() const { return current_ani_; }
  const std::shared_ptr<engine::ui::GGraph>& Graph() const { return graph_; }
  engine::Vector3 ScaleValue() const { return scale_value_; }
  const std::optional<TitleList>& TitleHolders() const { return title_holders_; }
  const std::shared_ptr<CommonSpineHolder>& EffSpineHolder() const { return eff_spine_holder_; }
  int FileId() const;
  int EffFileId() const;
  const SpineFileConfigItem* SpineFileConfig() const { return _spineFileConfig; }

  /// Extra skeletons by type; created empty with the holder.
  std::shared_ptr<CustomSpineDataMap> CustomSpineDataDict = std::make_shared<CustomSpineDataMap>();
  engine::Handle<engine::RectTransform> rectTransformBottomEffectContainer;
  engine::Handle<engine::RectTransform> rectTransformTopEffectContainer;
  engine::Handle<engine::GameObject> textNickname;

  /* LIFE CYCLE */

  void Recycle(bool removeFromParent) override;
  void Destroy() override;
  void OnRecycled() override;
  void ParsePropertys() override;

  /// The attachments saved by the outfit change (tests).
  const SourceAttachmentMap& SourceAttachments() const { return _sourceRegionAttachmentMap; }
  bool HitShaking() const { return _hitShaking; }

 private:
  bool LoadStale(int version) const;
  engine::RectTransform* RootRect() const;
  std::shared_ptr<CharacterHolder> Self();

  const SpineFileConfigItem* _spineFileConfig = nullptr;
  std::shared_ptr<engine::SkeletonDataAsset> _sharedSpineSource;
  SpineLoadVersion _spineInitVersion;
  bool is_left_ = false;
  int current_ani_ = 0;
  std::shared_ptr<engine::ui::GGraph> graph_;
  engine::Vector3 scale_value_{1, 1, 1};
  std::optional<TitleList> title_holders_;
  const SpineFileConfigItem* _effSpineFileConfig = nullptr;
  std::shared_ptr<CommonSpineHolder> eff_spine_holder_;
  // Versions of the operations that an operation of the same kind overtakes.
  int title_version_ = 0;
  int eff_version_ = 0;

  bool _hitShaking = false;
  float _hitShakeTime = 0;
  bool _hitShakeIsLeft = false;
  float _hitShakeTimeScale = 1;
  float _hitShakeDisScale = 0;
  engine::Vector2 _hitShakeOriginPosition;
  std::optional<engine::AnimationCurve> _hitShakeCurve;
  float _hitShakeCurveDuration = 0;
  SourceAttachmentMap _sourceRegionAttachmentMap;

  engine::Handle<engine::Image> _imageShadow;
  engine::Handle<engine::SkeletonGraphic> _skeletonGraphicShow;
};

}  // namespace GOHolder
