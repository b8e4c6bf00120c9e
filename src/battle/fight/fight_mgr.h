// The battle's host: loads the fight scene on top of the running one, keeps
// its canvases, camera and layers, eases the camera toward the script's
// target, keeps the background glued to the camera, places UI followers
// over world objects and re-orders the dynamic layer by depth.
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/tasks/task.h"
#include "engine/render/rect_transform.h"
#include "src/content/pools/object_pool.h"
#include "src/shell/singleton.h"
#include "src/shell/updatable_mgr.h"

namespace engine {
class Camera;
class Canvas;
class CanvasScaler;
class Image;
class SpriteRenderer;
namespace ui {
class GObject;
class GComponent;
}  // namespace ui
}  // namespace engine

enum class DynamicSortDisplayObjectType : int {
  None = 0,
  Footmark = 1,
  Ornamental = 2,
  WalkingMark = 3,
  Protal = 4,
  DropItem = 5,
  Charactor = 6,
  SkillEffect = 7,
  Other = 8,
  Floor = 9,
};

enum class FairyGUIObjectFollowType : int {
  None = 0,
  Transform = 1,
  WorldPos = 2,
};

/// One object registered for depth sorting.
class DynamicSortDisplayObjectInfo : public IObjectPool {
 public:
  int instanceID = 0;
  engine::Handle<engine::Transform> transform;
  engine::Vector3 position;
  float sortY = std::numeric_limits<float>::quiet_NaN();
  DynamicSortDisplayObjectType type = DynamicSortDisplayObjectType::None;
  int lastSiblingIndex = 0;
  int lastInstanceID = 0;
  int cellIndex = -1;

  void onRecycled() override;
};

/// One UI component kept over a world object or point.
class FairyGUIObjectFollowInfo : public IObjectPool {
 public:
  int instanceID = 0;
  std::shared_ptr<engine::ui::GObject> gComp;
  FairyGUIObjectFollowType type = FairyGUIObjectFollowType::None;
  engine::Handle<engine::Transform> ownerTransform;
  engine::Vector2 worldPos;
  engine::Vector3 offset;
  engine::Vector2 uiOffset;
  float lerp = 1;
  bool useFloat = false;

  void onRecycled() override;
};

/// A failure the script is told about by name (no scene, no camera, ...).
class FightSceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FightMgr : public Singleton<FightMgr>, public Updatable::IUpdatable, public Updatable::ILateUpdatable {
 public:
  static constexpr const char* kScenePath = "Scenes/FightScene";
  static constexpr const char* kLoadedLog = "FightScene 加载完成！";
  static constexpr const char* kUnloadedLog = "<<<<<< 战斗场景卸载完毕！！！ >>>>>>";
  static constexpr const char* kLoadCompleteEvent = "ON_FIGHT_SCENE_LOAD_COMPLETE";
  static constexpr const char* kUnloadCompleteEvent = "ON_FIGHT_SCENE_UNLOAD_COMPLETE";

  FightMgr();
  ~FightMgr() override;

  /* SET AT SCENE LOAD (absent objects read as null) */

  engine::Handle<engine::Canvas> MainCanvas;
  engine::Handle<engine::CanvasScaler> MainCanvasScaler;
  engine::Handle<engine::Camera> MainCamera;
  engine::Handle<engine::RectTransform> MainCameraRect;
  engine::Handle<engine::Image> Background;
  engine::Handle<engine::RectTransform> MapStaticScaler;
  engine::Handle<engine::Transform> MapMarkScaler;
  engine::Handle<engine::Transform> EffectScaler;
  engine::Handle<engine::Transform> DynamicSortScaler;
  engine::Handle<engine::Transform> DropMotionScaler;
  engine::Handle<engine::Transform> ElfScaler;
  engine::Handle<engine::SpriteRenderer> FightBackground;

  bool FightSceneIsUnloading = false;
  bool FightSceneIsExist = false;
  /// Camera moves refresh the map's visible window.
  bool FightSceneMapDynamicEnabled = false;

  int sortFrameInterval = 7;
  bool dynamicSortEnabled = false;
  bool fairyGUIFollowEnabled = true;

  engine::Vector3 CameraPosition;
  engine::Vector3 CameraPositionScaled;
  bool CameraMoving = false;
  float Scale = 0;

  /// The reference resolution of the main canvas's scaler; (0, 0) without a scene.
  engine::Vector2 MainCanvasReferenceResolution() const;

  /* OPERATIONS */

  /// Loads (or reloads) the fight scene; runs on unobserved.
  void Init();
  /// Tears the battle down and unloads the scene; runs on unobserved.
  void Dispose();
  /// The same as awaitable tasks (Init and Dispose start these).
  engine::Task<void> InitAsync();
  engine::Task<void> DisposeAsync();

  void AddToDynamicSortLayer(engine::Transform* transform, int type, int cellIndex = -1, float sortY = 0);
  void SortDisplayObjects();

  void TryAddFairyGUIObjectFollowTransform(const std::shared_ptr<engine::ui::GObject>& gComp,
                                           engine::Transform* owner, engine::Vector3 offset,
                                           engine::Vector2 uiOffset, bool useFloat = false);
  void TryAddFairyGUIObjectFollowWorldPos(const std::shared_ptr<engine::ui::GObject>& gComp,
                                          engine::Vector3 worldPos, engine::Vector3 offset,
                                          engine::Vector2 uiOffset, bool useFloat = false);
  void UpdateFairyGUIFollows();

  engine::Task<bool> SetFightBackground(std::string path);
  engine::Task<bool> SetFightBackground(std::string path, float offsetX, float offsetY);
  engine::Task<bool> SetFightBackground(std::string path, engine::Vector2 offset);
  void SetFightBackgroundOffset(float x, float y);
  void SetFightBackgroundOffset(engine::Vector2 offset);

  void SetCameraPos(float x, float y, bool immediately = false);
  void UpdateCameraPos(bool immediately = false);
  void SetScale(float value, bool immediately = false);
  /// Raises FightSceneError without a camera.
  engine::Vector3 WorldToScreenPoint(engine::Vector3 point) const;

  void ClearTransformChildren(engine::Transform* transform);
  void ClearTransformChildren(engine::GameObject* go);

  void Update(float deltaTime) override;
  void LateUpdate(float deltaTime) override;

  /* INSPECTION (tests, benchmarks) */

  const std::vector<std::shared_ptr<DynamicSortDisplayObjectInfo>>& sortList() const { return _sortList; }
  const std::vector<std::shared_ptr<FairyGUIObjectFollowInfo>>& followList() const {
    return _fairyGUIFollowList;
  }
  bool IsSortRegistered(int instanceID) const { return _sortAttachedDict.count(instanceID) != 0; }
  bool HasScene() const { return _fightScene.has_value(); }

  /// The comparator's order: true when a goes strictly before b. A strict
  /// weak order that keeps every order the rules decide.
  static bool SortsBefore(const DynamicSortDisplayObjectInfo& a, const DynamicSortDisplayObjectInfo& b);

 private:
  engine::Task<void> RunInit();
  engine::Task<void> RunDispose();
  void OnSceneReady();
  void FindSceneObjects();
  engine::GameObject* BackgroundObject() const;
  void CacheBackgroundOffset();
  void PlaceBackground();
  void ClearSortList();
  void ClearFollowList();
  void ClearLayers();

  int _sortFrameCurrent = 0;
  std::vector<std::shared_ptr<DynamicSortDisplayObjectInfo>> _sortList;
  std::unordered_map<int, bool> _sortAttachedDict;
  int _dynamicSortDisplayObjectSkillEffectTypeInt =
      static_cast<int>(DynamicSortDisplayObjectType::SkillEffect);
  std::shared_ptr<DynamicSortDisplayObjectInfo> _tempDynamicSortDisplayObjectInfo;
  struct SortKey {
    DynamicSortDisplayObjectType type;
    int cellIndex;
    engine::Vector3 position;
    int instanceID;
    uint32_t slot;
  };
  std::vector<SortKey> _sortKeys;
  std::vector<std::shared_ptr<DynamicSortDisplayObjectInfo>> _sortScratch;

  std::vector<std::shared_ptr<FairyGUIObjectFollowInfo>> _fairyGUIFollowList;
  std::unordered_map<int, bool> _fairyGUIFollowAttachedDict;
  std::shared_ptr<FairyGUIObjectFollowInfo> _tempFairyGUIObjectFollowInfo;

  engine::Vector3 _tempVector3;
  engine::Transform* _tempTransform = nullptr;
  int _tempInt = 0;
  int _tempInt2 = 0;
  float _tempFloat = 0;
  bool _tempBool = false;

  std::optional<std::string> _fightScene;
  bool _loading = false;

  engine::Vector3 _fightBackgroundFollowOffset;
  bool _fightBackgroundOffsetCached = false;
  engine::Vector2 _fightBackgroundExtraOffset;
};
