// The fight scene manager: the fight scene's layers and camera, the camera
// easing, the depth sort of the dynamic layer and the UI followers. This
// header holds what the map needs of it; the rest of the manager joins it.
#pragma once

#include <cstdint>

#include "engine/core/mathf.h"
#include "engine/core/scene.h"
#include "engine/render/rect_transform.h"
#include "src/shell/singleton.h"

/// The kind of an object in the depth sort; an integer for the script.
enum class DynamicSortDisplayObjectType : int32_t {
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

class FightMgr : public Singleton<FightMgr> {
 public:
  /// The camera's transform and the map's static layer; null without a scene.
  engine::Handle<engine::RectTransform> MainCameraRect;
  engine::Handle<engine::RectTransform> MapStaticScaler;

  bool FightSceneIsUnloading = false;
  bool FightSceneIsExist = false;
  /// Camera moves refresh the map's visible cell window.
  bool FightSceneMapDynamicEnabled = false;
  /// The scale of the battle layers; 0 until the first SetScale.
  float Scale = 0;

  /// The reference resolution of the main canvas's scaler; (0, 0) without a scene.
  engine::Vector2 MainCanvasReferenceResolution() const;
  /// Registers an object of the dynamic layer for sorting (again: replaces).
  void AddToDynamicSortLayer(engine::Transform* transform, int type, int cellIndex = -1, float sortY = 0);
  /// Sorts the registered objects now.
  void SortDisplayObjects();
  /// The fight camera's projection of a world point to screen pixels.
  engine::Vector3 WorldToScreenPoint(engine::Vector3 point) const;
};
